#!/usr/bin/env bash
# The Windows setup program under Wine, in a throwaway prefix: a silent install for all users
# (files, the module loading from where it was installed, the entry in the list of installed
# apps), the same version again and then a newer one over it, the uninstall keeping a preset the
# user saved, and an install just for the user.
# What Wine cannot show: a user without administrator's rights (Wine's user has them, so the
# per-user install is shown to need none by its manifest and by writing only into the user's
# profile and registry), and the refusal of a 32-bit Windows (Windows' own, for a 64-bit program).
# Usage: setup_test.sh SETUP BUILD FOLDER
#   SETUP   the setup program;  BUILD   the Windows build it was made from (bundle, factory
#   presets, kvquill-host.exe);  FOLDER  the Windows zip's folder (manual.html, LICENSE, ...)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(realpath -- "$1")
build=$(realpath -- "$2")
folder=$(realpath -- "$3")
version=$(sed -n 's/^project(kv_quill VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
scratch=$(mktemp -d /tmp/kv-setup-test.XXXXXX)
failures=0
check () {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
quietly () { "$@" >/dev/null 2>&1; }

unset WINEPREFIX
source "$repo/scripts/wine-env.sh"
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX" "$scratch"' EXIT
windows_path () { echo "Z:${1//\//\\}"; }
c="$WINEPREFIX/drive_c"
user_home="$c/users/$USER"
# Wine links the user's Documents to a home folder; the test's stay in the prefix.
if [ -L "$user_home/Documents" ]; then rm "$user_home/Documents" && mkdir "$user_home/Documents"; fi
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel Soft kv QUILL'
# run PROGRAM ARGS...: a Windows program and everything it starts, to the end; its exit code.
run () {
  local status=0
  "$KV_WINE" "$@" >/dev/null 2>&1 || status=$?
  /usr/lib/wine/wineserver -w
  return "$status"
}
# value ROOT NAME: a value of the uninstall entry as reg.exe reads it ("<none>" without one).
value () {
  "$KV_WINE" reg query "$1\\$key" /v "$2" /reg:64 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | grep . || echo "<none>"
}
# entries ROOT: how many entries of the list of installed apps are kv QUILL's.
entries () {
  "$KV_WINE" reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s /reg:64 \
    2>/dev/null | tr -d '\r' | grep -c -E '^ *DisplayName +REG_SZ +kv QUILL$' || true
}
same_files () { diff -r "$1" "$2" >/dev/null; }
listing () { (cd "$1" && find . -path ./users -prune -o -print | LC_ALL=C sort); }

vst3="$c/Program Files/Common Files/VST3"
presets="$c/ProgramData/VST3 Presets/Korvel Soft/kv QUILL"
programs="$c/Program Files/Korvel Soft/kv QUILL"
link="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/kv QUILL Manual.lnk"

echo "== For all users, silently"
check "the setup program exits with 0" run "$setup" /S
check "the bundle in Common Files\\VST3, the build's bytes" same_files "$build/KV_QUILL.vst3" "$vst3/KV_QUILL.vst3"
check "the factory presets in ProgramData\\VST3 Presets, the build's bytes" \
  same_files "$build/factory-presets" "$presets"
check "manual, LICENSE and read-me in Program Files\\Korvel Soft\\kv QUILL" \
  eval 'cmp -s "$folder/manual.html" "$programs/manual.html" && cmp -s "$folder/LICENSE" "$programs/LICENSE.txt" &&
        cmp -s "$folder/README.txt" "$programs/README.txt"'
check "a Start-menu entry for the manual" test -f "$link"
check "nothing in the user's Documents" test ! -e "$user_home/Documents/VST3 Presets"
check "the installed module loads from its place (kvquill-host.exe info)" \
  quietly "$KV_WINE" "$build/host/kvquill-host.exe" info 'C:\Program Files\Common Files\VST3\KV_QUILL.vst3'
# The installed files' sizes in KB, and their number (each may be rounded up by a KB).
read -r installed_kb installed_files < <(find "$vst3/KV_QUILL.vst3" "$presets" "$programs" -type f -printf '%s\n' |
  awk '{ n += $1; f++ } END { printf "%d %d\n", n / 1024, f }')
size=$(( $(value HKLM EstimatedSize) ))
echo "   estimated size $size KB, installed $installed_kb KB in $installed_files files"
for expected in "DisplayName=kv QUILL" "DisplayVersion=$version" "Publisher=Korvel Soft" \
                'InstallLocation=C:\Program Files\Korvel Soft\kv QUILL' \
                'UninstallString="C:\Program Files\Korvel Soft\kv QUILL\uninstall.exe" /ALLUSERS' \
                "NoModify=0x1" "NoRepair=0x1"; do
  check "uninstall entry: $expected" test "$(value HKLM "${expected%%=*}")" = "${expected#*=}"
done
check "uninstall entry: EstimatedSize is what was installed" \
  test "$size" -ge "$installed_kb" -a "$size" -le $((installed_kb + installed_files))

echo "== The same version again, then a newer one"
check "the same version again exits with 0" run "$setup" /S
check "one entry in the list of installed apps" test "$(entries HKLM)" -eq 1
# The newer version: one factory preset fewer, and in the bundle a file fewer and one more.
newer_version="${version%.*}.$(( ${version##*.} + 1 ))"
newer="$scratch/newer"
cp -R "$folder" "$newer"
gone=$(cd "$newer/presets" && ls | head -n 1)
rm "$newer/presets/$gone"
rm "$newer/KV_QUILL.vst3/Contents/Resources/moduleinfo.json"
echo "newer" > "$newer/KV_QUILL.vst3/Contents/Resources/newer.txt"
bash "$repo/scripts/make-setup.sh" "$newer" "$newer_version" "$scratch/newer-setup.exe" >/dev/null
check "the newer version exits with 0" run "$scratch/newer-setup.exe" /S
check "still one entry, with the newer version" \
  test "$(entries HKLM) $(value HKLM DisplayVersion)" = "1 $newer_version"
check "the newer bundle, whole, and no copy beside it" \
  eval 'same_files "$newer/KV_QUILL.vst3" "$vst3/KV_QUILL.vst3" && test "$(ls "$vst3")" = KV_QUILL.vst3'
check "the newer presets, none of the older version's left" same_files "$newer/presets" "$presets"

echo "== Uninstall keeps what the user saved"
echo "mine" > "$presets/My own.vstpreset"
check "the uninstaller exits with 0" run 'C:\Program Files\Korvel Soft\kv QUILL\uninstall.exe' /ALLUSERS /S
check "the user's preset and its folder stay, nothing else of kv QUILL's" \
  test "$(ls "$presets")" = "My own.vstpreset"
check "bundle, program folder and Start-menu entry are gone" \
  test ! -e "$vst3/KV_QUILL.vst3" -a ! -e "$c/Program Files/Korvel Soft" -a ! -e "$link"
check "the uninstall entry is gone" test "$(entries HKLM)" -eq 0
rm -r "$c/ProgramData/VST3 Presets/Korvel Soft"

echo "== Just for the user (/CURRENTUSER)"
before=$(listing "$c")
local_programs="$user_home/AppData/Local/Programs"
user_presets="$user_home/Documents/VST3 Presets/Korvel Soft/kv QUILL"
check "the setup program exits with 0" run "$setup" /S /CURRENTUSER
check "the bundle in AppData\\Local\\Programs\\Common\\VST3" \
  same_files "$build/KV_QUILL.vst3" "$local_programs/Common/VST3/KV_QUILL.vst3"
check "the factory presets in the user's Documents\\VST3 Presets" same_files "$build/factory-presets" "$user_presets"
check "manual, LICENSE and read-me in AppData\\Local\\Programs\\Korvel Soft\\kv QUILL" \
  test -f "$local_programs/Korvel Soft/kv QUILL/manual.html"
check "nothing written outside the user's profile" test "$(listing "$c")" = "$before"
check "the entry is the user's (HKCU), none for all users" test "$(entries HKCU) $(entries HKLM)" = "1 0"
check "the setup program asks Windows for no administrator's rights (manifest: asInvoker)" \
  eval 'x86_64-w64-mingw32-windres -i "$setup" -O res -o "$scratch/setup.res" &&
        grep -a -q "requestedExecutionLevel level=\"asInvoker\"" "$scratch/setup.res"'
echo "mine" > "$user_presets/My own.vstpreset"
check "the user's uninstaller exits with 0" \
  run "$(windows_path "$local_programs/Korvel Soft/kv QUILL/uninstall.exe")" /CURRENTUSER /S
check "only the user's own preset is left" \
  test "$(cd "$user_home" && find "AppData/Local/Programs" "Documents/VST3 Presets" -type f)" = \
       "Documents/VST3 Presets/Korvel Soft/kv QUILL/My own.vstpreset"
check "the user's entry is gone" test "$(entries HKCU)" -eq 0

[ "$failures" -eq 0 ] || { echo "$failures setup check(s) failed"; exit 1; }
echo "setup tests passed"
