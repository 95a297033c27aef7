#!/usr/bin/env bash
# Writes the Windows setup program with NSIS (packaging/setup.nsi) from a staged folder.
# Usage: make-setup.sh FOLDER VERSION OUTPUT
#   FOLDER   KV_QUILL.vst3, presets/*.vstpreset, LICENSE, README.txt and manual.html
#   VERSION  the version it installs and shows ("2.0.0"), in its file name, version resource and
#            the entry in Windows' list of installed apps
# The same folder (same files, same file times) gives the same bytes.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: make-setup.sh FOLDER VERSION OUTPUT" >&2; exit 2; }
folder=$(realpath -- "$1")
version=$2
output=$(realpath -m -- "$3")
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "make-setup.sh: version '$version' is not MAJOR.MINOR.PATCH" >&2; exit 1; }
script=$(cd "$(dirname "$0")/.." && pwd)/packaging/setup.nsi

# The factory presets by name, for the installer to write and the uninstaller to remove.
presets=$(mktemp /tmp/kv-setup-presets.XXXXXX.nsh)
trap 'rm -f "$presets"' EXIT
{
  echo '!macro KV_PRESETS ACTION'
  (cd "$folder/presets" && LC_ALL=C ls -- *.vstpreset) | while IFS= read -r name; do
    echo "	!insertmacro \${ACTION} \"$name\""
  done
  echo '!macroend'
} > "$presets"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPAYLOAD="$folder" -DPRESETS="$presets" \
  -DOUTFILE="$output" "$script"
