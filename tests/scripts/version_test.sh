#!/usr/bin/env bash
# The one version number reaches everything Windows shows: built with a version other than the
# project's, the setup program's version resource and the module's (source/module/version.rc)
# say that version, as binutils' windres reads them from the files. The setup program's file
# name and its entry in the list of installed apps: tests/scripts/package_test.sh and
# setup_test.sh.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d /tmp/kv-version-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
check () {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
windres=x86_64-w64-mingw32-windres
# says_version FILE: the version resource of FILE (a program or a compiled resource) is 9.8.7.
says_version () {
  local rc
  rc=$("$windres" -i "$1" -O rc 2>/dev/null)
  grep -q '^ *FILEVERSION 9, 8, 7, 0$' <<<"$rc" && grep -q '^ *PRODUCTVERSION 9, 8, 7, 0$' <<<"$rc" &&
    grep -q 'VALUE "FileVersion", "9.8.7"' <<<"$rc" && grep -q 'VALUE "ProductVersion", "9.8.7"' <<<"$rc"
}

echo "== The setup program"
payload="$scratch/payload"
mkdir -p "$payload/KV_QUILL.vst3/Contents/x86_64-win" "$payload/presets"
for file in KV_QUILL.vst3/Contents/x86_64-win/KV_QUILL.vst3 presets/Flat.vstpreset LICENSE README.txt manual.html; do
  echo "stand-in" > "$payload/$file"
done
bash "$repo/scripts/make-setup.sh" "$payload" 9.8.7 "$scratch/setup.exe" >/dev/null
check "version 9.8.7 in the setup program's version resource" says_version "$scratch/setup.exe"
for bad in 9.8 9.8.7.1 v9.8.7 9.8.7-beta; do
  check "version '$bad' refused" eval '! bash "$repo/scripts/make-setup.sh" "$payload" "$bad" "$scratch/bad.exe" 2>/dev/null'
done

echo "== The module's version resource"
"$windres" -I "$repo/source" -I "$repo/source/module" \
  -DKV_VERSION_MAJOR=9 -DKV_VERSION_MINOR=8 -DKV_VERSION_PATCH=7 \
  -i "$repo/source/module/version.rc" -O res -o "$scratch/module.res"
check "version 9.8.7 in the module's version resource" says_version "$scratch/module.res"

[ "$failures" -eq 0 ] || { echo "$failures version check(s) failed"; exit 1; }
echo "version tests passed"
