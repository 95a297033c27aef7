#!/usr/bin/env bash
# Builds both bundles and the factory presets and writes the release archives into build/dist:
#   kv-quill-VERSION-linux-x86_64.tar.gz     bundle, presets, LICENSE, README.txt, manual.html,
#                                            install.sh
#   kv-quill-VERSION-windows-x64.zip         bundle, presets, LICENSE, README.txt, manual.html,
#                                            install.cmd
#   kv-quill-VERSION-windows-x64-setup.exe   the Windows setup program (scripts/make-setup.sh)
#   SHA256SUMS                               for all three
# VERSION is the project's version in CMakeLists.txt. The files are reproducible: the same commit
# gives the same bytes in any folder. Every file carries the commit's time (SOURCE_DATE_EPOCH
# when set), entries are sorted, owners are 0 and modes are fixed; the binaries hold no folder
# names or time stamps; the manual (docs/manual.md, by pandoc) embeds its pictures.
# KV_BUILD_ROOT chooses the folder that takes linux/, windows/ and dist/ (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bash scripts/setup.sh >/dev/null

root=$(realpath -m -- "${KV_BUILD_ROOT:-build}")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) ||
    { echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(kv_quill VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }

jobs=$(nproc)
build () {  # build FOLDER [cmake options]
  cmake -S "$repo" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "${@:2}" >/dev/null
  ninja -C "$1" -j"$jobs" KV_QUILL factory_presets
}
build "$root/linux"
build "$root/windows" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"

dist="$root/dist"
stage="$dist/stage"
rm -rf "$stage"
mkdir -p "$stage"

pandoc --standalone --self-contained --resource-path=docs -o "$stage/manual.html" docs/manual.md

# stage_folder NAME BUILD README SCRIPT: the archive's folder; Windows texts get CRLF line ends.
stage_folder () {
  local folder="$stage/$1" build=$2 readme=$3 script=$4
  mkdir -p "$folder/presets"
  cp -R "$build/KV_QUILL.vst3" "$folder/"
  cp "$build"/factory-presets/*.vstpreset "$folder/presets/"
  # The module carries libebur128, whose licences ask for their texts in every copy.
  {
    cat LICENSE
    printf '\n\nThird-party code in KV_QUILL.vst3: libebur128 1.2.6\n\n'
    cat third_party/libebur128/COPYING
    printf '\n\nIts sys/queue.h:\n\n'
    cat third_party/libebur128/doc/license/queue.txt
  } > "$folder/LICENSE"
  cp "$stage/manual.html" "$folder/"
  sed "s/@VERSION@/$version/" "$readme" > "$folder/README.txt"
  cp "$script" "$folder/"
  if [[ "$1" == *windows* ]]; then
    for text in "$folder/README.txt" "$folder/LICENSE" "$folder/$(basename "$script")"; do
      sed -i 's/\r*$/\r/' "$text"
    done
  fi
  chmod -R u=rwX,go=rX "$folder"
  chmod 755 "$folder/$(basename "$script")"
  find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

linux_name="kv-quill-$version-linux-x86_64"
windows_name="kv-quill-$version-windows-x64"
stage_folder "$linux_name" "$root/linux" packaging/README-linux.txt scripts/install.sh
stage_folder "$windows_name" "$root/windows" packaging/README-windows.txt packaging/install.cmd

setup_name="$windows_name-setup.exe"
rm -f "$dist/$linux_name.tar.gz" "$dist/$windows_name.zip" "$dist/$setup_name" "$dist/SHA256SUMS"
(cd "$stage" && tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
   --mtime="@$SOURCE_DATE_EPOCH" -cf - "$linux_name" | gzip -9 -n > "$dist/$linux_name.tar.gz")
# zip keeps local times: read them in UTC. -X leaves out owners and extra time stamps.
(cd "$stage" && find "$windows_name" | LC_ALL=C sort |
   TZ=UTC zip -q -X -9 -@ "$dist/$windows_name.zip")
bash scripts/make-setup.sh "$stage/$windows_name" "$version" "$dist/$setup_name" >/dev/null
(cd "$dist" && sha256sum "$linux_name.tar.gz" "$windows_name.zip" "$setup_name" > SHA256SUMS)
rm -rf "$stage"

echo "== $dist"
cat "$dist/SHA256SUMS"
