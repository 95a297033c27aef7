#!/bin/sh
# The Windows module exports exactly GetPluginFactory, InitDll and ExitDll, undecorated, and
# needs no DLL beyond those that Windows itself provides.
set -eu
dll=$1
exports=$(x86_64-w64-mingw32-objdump -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\]/ && !/Table/ {print $NF}' | sort | tr '\n' ' ')
if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
  echo "unexpected exports: $exports"
  exit 1
fi
imports=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ {print $3}' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
for dll_name in $imports; do
  case "$dll_name" in
    kernel32.dll|user32.dll|gdi32.dll|ole32.dll|msvcrt.dll|advapi32.dll|shell32.dll|comdlg32.dll|oleaut32.dll|uuid.dll|msimg32.dll|dwmapi.dll|ucrtbase.dll|api-ms-win-*) ;;
    *) echo "depends on a non-system DLL: $dll_name"; exit 1 ;;
  esac
done
echo "exports: $exports; imports: $imports"
