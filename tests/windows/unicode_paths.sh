#!/bin/sh
# kvquill-host.exe with paths outside every ANSI code page: the bundle and a preset in a folder
# named "Jürgen 田中" (Wine maps the Unix root to Z:). info finds the bundle, preset save writes
# the file and names it in UTF-8, preset load reads it back; the help says why render and match
# are missing.
#   unicode_paths.sh WINE HOST_EXE BUNDLE_DIR
set -eu
wine=$1 host=$2 bundle=$3
scratch=$(mktemp -d /tmp/kv-unicode.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
folder="$scratch/Jürgen 田中"
mkdir -p "$folder"
cp -r "$bundle" "$folder/"
windows_folder="Z:$(printf '%s' "$folder" | tr / '\\')"
fail () { echo "FAILED: $*" >&2; exit 1; }

out=$("$wine" "$host" info "$windows_folder\\KV_QUILL.vst3") || fail "info: $out"
printf '%s\n' "$out" | grep -q "kv QUILL" || fail "info shows no kv QUILL: $out"

out=$("$wine" "$host" preset save "$windows_folder\\Höhen 高.vstpreset" --bundle "$windows_folder\\KV_QUILL.vst3" Gain_HF=4) \
  || fail "preset save: $out"
[ -s "$folder/Höhen 高.vstpreset" ] || fail "no preset file at $folder/Höhen 高.vstpreset"
printf '%s\n' "$out" | grep -qF "Jürgen 田中\\Höhen 高.vstpreset" || fail "save names the path otherwise: $out"

out=$("$wine" "$host" preset load "$windows_folder\\Höhen 高.vstpreset" --bundle "$windows_folder\\KV_QUILL.vst3") \
  || fail "preset load: $out"
printf '%s\n' "$out" | grep -qF "loaded $windows_folder\\Höhen 高.vstpreset" || fail "load names the path otherwise: $out"
printf '%s\n' "$out" | grep -q "Gain_HF.*4" || fail "load does not show Gain_HF at 4 dB: $out"

out=$("$wine" "$host" help)
printf '%s\n' "$out" | grep -q "render and match are not in this build" || fail "help does not say why render is missing"
if printf '%s\n' "$out" | grep -q "^  render"; then fail "help lists render"; fi
echo "1 passed, 0 failed"
