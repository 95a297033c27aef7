#!/usr/bin/env bash
# scripts/install.sh in throwaway homes and prefixes: what it installs and where, a host that
# loads the bundle again and again while it is reinstalled, and an uninstall that removes
# exactly what the install added.
# Usage: install_test.sh BUILD_DIR (a built Linux tree: bundle, factory presets, kvquill-host)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
export KV_BUILD_DIR="$build"
tool="$build/host/kvquill-host"
install=(bash "$repo/scripts/install.sh")
scratch=$(mktemp -d /tmp/kv-install-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

check () {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
listing () { (cd "$1" && find . | LC_ALL=C sort); }
same_presets () {  # same_presets FOLDER: exactly the build's presets, byte for byte
  diff <(cd "$build/factory-presets" && ls) <(cd "$1" && ls) && diff -r "$build/factory-presets" "$1"
}
loads () { "$tool" info "$1" >/dev/null 2>&1; }

echo "== Per user, into a home that already has another plug-in"
home="$scratch/home"
mkdir -p "$home/.vst3/Other.vst3" "$home/.vst3/presets/Other Maker"
before=$(listing "$home")
HOME="$home" "${install[@]}" >/dev/null
user_presets="$home/.vst3/presets/Korvel Soft/kv QUILL"
check "bundle in ~/.vst3 loads" loads "$home/.vst3/KV_QUILL.vst3"
check "moduleinfo.json inside the bundle" test -f "$home/.vst3/KV_QUILL.vst3/Contents/Resources/moduleinfo.json"
check "factory presets at the top of the preset folder" same_presets "$user_presets"

echo "== Reinstalling while a host loads the bundle over and over"
(for _ in 1 2 3 4 5 6 7 8; do HOME="$home" "${install[@]}" >/dev/null; done) &
installer=$!
loaded=0
failed=0
while kill -0 "$installer" 2>/dev/null; do
  if loads "$home/.vst3/KV_QUILL.vst3"; then loaded=$((loaded + 1)); else failed=$((failed + 1)); fi
done
wait "$installer"
echo "   $loaded loads during the reinstalls, $failed failed"
check "no load failed during the reinstalls" test "$failed" -eq 0
check "the host loaded the bundle during the reinstalls" test "$loaded" -gt 0
check "two copies kept at most (the current and the one before)" \
  test "$(find "$home/.vst3/.kv-quill" -mindepth 1 -maxdepth 1 -type d | wc -l)" -le 2

echo "== Uninstall keeps what the user added"
touch "$user_presets/My own.vstpreset"
HOME="$home" "${install[@]}" --uninstall >/dev/null
check "only the user's preset is left in the preset folder" \
  test "$(ls "$user_presets")" = "My own.vstpreset"
rm "$user_presets/My own.vstpreset"
rmdir "$user_presets" "$home/.vst3/presets/Korvel Soft"
check "nothing else left behind" test "$(listing "$home")" = "$before"
check "a second uninstall finds nothing to do" env HOME="$home" "${install[@]}" --uninstall

echo "== A bundle copied in by hand is replaced"
mkdir -p "$scratch/hand/.vst3"
cp -R "$build/KV_QUILL.vst3" "$scratch/hand/.vst3/"
touch "$scratch/hand/.vst3/KV_QUILL.vst3/stale-file"
HOME="$scratch/hand" "${install[@]}" >/dev/null
check "replaced bundle loads" loads "$scratch/hand/.vst3/KV_QUILL.vst3"
check "nothing of the hand-copied bundle is left" test ! -e "$scratch/hand/.vst3/KV_QUILL.vst3/stale-file"

echo "== Into a prefix"
prefix="$scratch/prefix/usr"
"${install[@]}" --prefix "$prefix" >/dev/null
check "bundle in PREFIX/lib/vst3 loads" loads "$prefix/lib/vst3/KV_QUILL.vst3"
check "presets in PREFIX/share/vst3/presets" same_presets "$prefix/share/vst3/presets/Korvel Soft/kv QUILL"
"${install[@]}" --prefix="$prefix" --uninstall >/dev/null
check "uninstall removes the prefix it made" test ! -e "$scratch/prefix/usr"

echo "== Nothing built yet: the script builds first"
# Stand-ins for cmake and ninja that note their calls and "build" by copying this build.
tools="$scratch/tools"
mkdir -p "$tools"
cat > "$tools/cmake" <<TOOL
#!/bin/sh
echo "cmake \$*" >> "$scratch/calls"
TOOL
cat > "$tools/ninja" <<TOOL
#!/bin/sh
echo "ninja \$*" >> "$scratch/calls"
mkdir -p "\$2" && cp -R "$build/KV_QUILL.vst3" "$build/factory-presets" "\$2/"
TOOL
chmod +x "$tools/cmake" "$tools/ninja"
PATH="$tools:$PATH" KV_BUILD_DIR="$scratch/unbuilt" HOME="$scratch/fresh" "${install[@]}" >/dev/null
check "configured and built the bundle and the presets" \
  grep -q "^ninja -C $scratch/unbuilt KV_QUILL factory_presets$" "$scratch/calls"
check "then installed them" loads "$scratch/fresh/.vst3/KV_QUILL.vst3"
rm -f "$scratch/calls"
PATH="$tools:$PATH" KV_BUILD_DIR="$scratch/unbuilt" HOME="$scratch/fresh" "${install[@]}" >/dev/null
check "no build when one is there" test ! -e "$scratch/calls"

echo "== Command-line mistakes"
status () { set +e; "$@" >/dev/null 2>&1; echo $?; set -e; }
check "unknown option: exit 2" test "$(status "${install[@]}" --bogus)" -eq 2
check "--system with --prefix: exit 1" test "$(status "${install[@]}" --system --prefix "$scratch/x")" -eq 1
check "--prefix without a folder: exit 1" test "$(status "${install[@]}" --prefix)" -eq 1

[ "$failures" -eq 0 ] || { echo "$failures install check(s) failed"; exit 1; }
echo "install tests passed"
