#!/usr/bin/env bash
# scripts/package.sh: the archives' contents, SHA256SUMS, byte-identical archives and setup
# program from a second copy of the tree in another folder (a full build there of what they
# ship), the Linux archive's install.sh, the Windows archive's install.cmd and the setup program
# under Wine (setup_test.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
scratch=$(mktemp -d /tmp/kv-package-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
check () {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
quietly () { "$@" >/dev/null 2>&1; }

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
version=$(sed -n 's/^project(kv_quill VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
linux_name="kv-quill-$version-linux-x86_64"
windows_name="kv-quill-$version-windows-x64"
setup_name="$windows_name-setup.exe"
archives=("$linux_name.tar.gz" "$windows_name.zip" "$setup_name" SHA256SUMS)

echo "== Packaging in $repo/build"
bash scripts/package.sh >/dev/null
dist="$repo/build/dist"

echo "== Contents"
# expected NAME BUILD SCRIPT: every entry the archive must hold, folders ending in "/".
expected () {
  {
    echo "$1/"
    echo "$1/presets/"
    for file in LICENSE README.txt manual.html "$3"; do echo "$1/$file"; done
    (cd "$2" && find KV_QUILL.vst3 -type d -printf "$1/%p/\n" -o -type f -printf "$1/%p\n")
    (cd "$2/factory-presets" && find . -name '*.vstpreset' -printf "$1/presets/%P\n")
  } | LC_ALL=C sort
}
tar_listing=$(tar -tzf "$dist/$linux_name.tar.gz" | LC_ALL=C sort)
zip_listing=$(unzip -Z1 "$dist/$windows_name.zip" | LC_ALL=C sort)
check "tar.gz holds the Linux bundle, presets, LICENSE, README.txt, the manual and install.sh, nothing else" \
  test "$tar_listing" = "$(expected "$linux_name" build/linux install.sh)"
check "zip holds the Windows bundle, presets, LICENSE, README.txt, the manual and install.cmd, nothing else" \
  test "$zip_listing" = "$(expected "$windows_name" build/windows install.cmd)"
check "tar entries are owned by 0/0 and dated at the commit" \
  test -z "$(TZ=UTC tar --full-time -tvzf "$dist/$linux_name.tar.gz" |
             grep -v " 0/0 .* $(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') ")"
check "moduleinfo.json and at least eight presets in each archive" \
  test "$(grep -c -e 'KV_QUILL.vst3/Contents/Resources/moduleinfo.json$' -e '/presets/.*\.vstpreset$' \
          <<<"$tar_listing$(printf '\n')$zip_listing")" -ge 18
check "each archive's LICENSE carries the licences of the libebur128 built into the module" \
  eval 'tar -xzOf "$dist/$linux_name.tar.gz" "$linux_name/LICENSE" | grep -q "Jan Kokem" &&
        unzip -p "$dist/$windows_name.zip" "$windows_name/LICENSE" | grep -q "Regents of the University of California"'
# folder_free ARCHIVE: no module in the archive names the folder it was built in.
folder_free () {
  mkdir -p "$scratch/look" && rm -rf "$scratch/look"/*
  case "$1" in
    *.zip) unzip -q "$1" -d "$scratch/look" ;;
    *) tar -xzf "$1" -C "$scratch/look" ;;
  esac
  ! grep -r -l -F "$repo" "$scratch/look"
}
check "no build folder named inside the Linux archive" folder_free "$dist/$linux_name.tar.gz"
check "no build folder named inside the Windows archive" folder_free "$dist/$windows_name.zip"
check "the dist folder holds both archives, the setup program and SHA256SUMS, named for version $version" \
  test "$(ls "$dist" | LC_ALL=C sort)" = "$(printf '%s\n' "${archives[@]}" | LC_ALL=C sort)"
check "SHA256SUMS verifies both archives and the setup program" \
  bash -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS && test \$(wc -l < SHA256SUMS) -eq 3"

echo "== A second copy of the tree, built and packaged in another folder"
copy="$scratch/elsewhere/kv-quill"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$copy"
KV_BUILD_ROOT="$copy/out" bash "$copy/scripts/package.sh" >/dev/null
for file in "${archives[@]}"; do
  check "$file is byte-identical" cmp "$dist/$file" "$copy/out/dist/$file"
done
if ! cmp -s "$dist/SHA256SUMS" "$copy/out/dist/SHA256SUMS"; then
  mkdir -p "$scratch/a" "$scratch/b"
  tar -xzf "$dist/$linux_name.tar.gz" -C "$scratch/a"
  tar -xzf "$copy/out/dist/$linux_name.tar.gz" -C "$scratch/b"
  unzip -q "$dist/$windows_name.zip" -d "$scratch/a"
  unzip -q "$copy/out/dist/$windows_name.zip" -d "$scratch/b"
  diff -r -q "$scratch/a" "$scratch/b" || true
  cmp -l "$dist/$setup_name" "$copy/out/dist/$setup_name" | wc -l | sed 's/$/ bytes of the setup program differ/'
fi

echo "== The Linux archive's install.sh"
mkdir -p "$scratch/unpacked"
tar -xzf "$dist/$linux_name.tar.gz" -C "$scratch/unpacked"
bash "$scratch/unpacked/$linux_name/install.sh" --prefix "$scratch/prefix" >/dev/null
check "installed from the archive, the bundle loads" \
  quietly build/linux/host/kvquill-host info "$scratch/prefix/lib/vst3/KV_QUILL.vst3"
check "installed from the archive, the presets are in place" \
  test "$(ls "$scratch/prefix/share/vst3/presets/Korvel Soft/kv QUILL" | wc -l)" -ge 8
bash "$scratch/unpacked/$linux_name/install.sh" --prefix "$scratch/prefix" --uninstall >/dev/null
check "uninstalled, nothing is left" test ! -e "$scratch/prefix"

echo "== The Windows archive's install.cmd under Wine"
unzip -q "$dist/$windows_name.zip" -d "$scratch/unpacked"
(
  source scripts/wine-env.sh
  windows_path () { echo "Z:${1//\//\\}"; }
  script=$(windows_path "$scratch/unpacked/$windows_name/install.cmd")
  vst3="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
  presets="$WINEPREFIX/drive_c/ProgramData/VST3 Presets"
  documents="$WINEPREFIX/drive_c/users/$USER/Documents"
  # Wine links Documents to a home folder; the test's stay in the prefix.
  if [ -L "$documents" ]; then rm "$documents" && mkdir "$documents"; fi
  failures=0
  "$KV_WINE" cmd /c "$script" >/dev/null
  "$KV_WINE" cmd /c "$script" >/dev/null
  check "installed twice, the bundle loads" \
    quietly "$KV_WINE" build/windows/host/kvquill-host.exe info 'C:\Program Files\Common Files\VST3\KV_QUILL.vst3'
  check "no copy is left beside the bundle" test "$(ls "$vst3")" = KV_QUILL.vst3
  check "the presets are in ProgramData\\VST3 Presets\\Korvel Soft\\kv QUILL, none in Documents" \
    eval 'diff -r "$scratch/unpacked/$windows_name/presets" "$presets/Korvel Soft/kv QUILL" &&
          test ! -e "$documents/VST3 Presets"'
  "$KV_WINE" cmd /c "$script" /uninstall >/dev/null
  check "uninstalled, the bundle and the preset folders are gone" \
    test ! -e "$vst3/KV_QUILL.vst3" -a ! -e "$presets/Korvel Soft"
  exit "$failures"
) || failures=$((failures + $?))

echo "== The setup program under Wine"
bash tests/scripts/setup_test.sh "$dist/$setup_name" build/windows "$scratch/unpacked/$windows_name" ||
  failures=$((failures + 1))

[ "$failures" -eq 0 ] || { echo "$failures package check(s) failed"; exit 1; }
echo "package tests passed"
