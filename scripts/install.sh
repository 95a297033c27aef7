#!/usr/bin/env bash
# Installs kv QUILL where VST3 hosts look for it, or removes it again.
#
#   bash install.sh                  for this user: ~/.vst3/KV_QUILL.vst3,
#                                    presets in ~/.vst3/presets/Korvel Soft/kv QUILL/
#   bash install.sh --system         for everybody: /usr/local/lib/vst3/KV_QUILL.vst3,
#                                    presets in /usr/local/share/vst3/presets/Korvel Soft/kv QUILL/
#   bash install.sh --prefix DIR     DIR/lib/vst3 and DIR/share/vst3/presets/Korvel Soft/kv QUILL/
#   ... --uninstall                  removes what an install put there, and nothing else
#
# From a release archive it installs the archive's bundle and presets; from the source tree,
# build/linux or $KV_BUILD_DIR (built first when nothing is built yet).
#
# The bundle's name is a symbolic link to a copy kept in the hidden folder .kv-quill beside it.
# A reinstall copies the new bundle into that folder and switches the link with one rename, so
# a host scanning meanwhile finds the old bundle or the new one, always whole. The folder's
# manifest lists the presets and folders the install added, for --uninstall.
set -euo pipefail

bundle_name=KV_QUILL.vst3
module_in_bundle=Contents/x86_64-linux/KV_QUILL.so
preset_subfolder="Korvel Soft/kv QUILL"

usage () {
  sed -n '2,9s/^# \{0,1\}//p' "$0"
}

fail () {
  echo "install.sh: $*" >&2
  exit 1
}

mode=user
prefix=
action=install
while [ $# -gt 0 ]; do
  case "$1" in
    --system) [ "$mode" = user ] || fail "give either --system or --prefix"; mode=system ;;
    --prefix|--prefix=*)
      [ "$mode" = user ] || fail "give either --system or --prefix"
      mode=prefix
      if [ "$1" = --prefix ]; then
        [ $# -ge 2 ] || fail "--prefix needs a folder"
        prefix=$2
        shift
      else
        prefix=${1#--prefix=}
      fi
      [ -n "$prefix" ] || fail "--prefix needs a folder" ;;
    --uninstall) action=uninstall ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; echo "install.sh: unknown argument \"$1\"" >&2; exit 2 ;;
  esac
  shift
done

case "$mode" in
  user)
    [ -n "${HOME:-}" ] || fail "HOME is not set"
    vst3_folder="$HOME/.vst3"
    preset_folder="$HOME/.vst3/presets/$preset_subfolder" ;;
  system)
    vst3_folder=/usr/local/lib/vst3
    preset_folder="/usr/local/share/vst3/presets/$preset_subfolder" ;;
  prefix)
    prefix=$(realpath -m -- "$prefix")
    vst3_folder="$prefix/lib/vst3"
    preset_folder="$prefix/share/vst3/presets/$preset_subfolder" ;;
esac
store="$vst3_folder/.kv-quill"
manifest="$store/manifest"
link="$vst3_folder/$bundle_name"

# What the manifest of an earlier install lists: "folder PATH" (made by the install, removed
# when empty) and "preset NAME" lines.
old_folders=()
old_presets=()
if [ -f "$manifest" ]; then
  while IFS= read -r line; do
    case "$line" in
      "folder "*) old_folders+=("${line#folder }") ;;
      "preset "*) old_presets+=("${line#preset }") ;;
    esac
  done < "$manifest"
fi

if [ "$action" = uninstall ]; then
  if [ ! -f "$manifest" ]; then
    echo "kv QUILL is not installed in $vst3_folder"
    exit 0
  fi
  [ -L "$link" ] && rm -f -- "$link"
  for name in "${old_presets[@]}"; do
    rm -f -- "$preset_folder/$name"
  done
  rm -rf -- "$store"
  # Deepest first; a folder that holds anything else stays.
  for folder in "${old_folders[@]}"; do printf '%s\t%s\n' "${#folder}" "$folder"; done | sort -rn | cut -f2- |
    while IFS= read -r folder; do
      rmdir -- "$folder" 2>/dev/null || true
    done
  echo "removed kv QUILL from $vst3_folder and $preset_folder"
  exit 0
fi

# What to install: the release archive's files beside this script, or the source tree's build.
here=$(cd "$(dirname "$0")" && pwd)
if [ -d "$here/$bundle_name" ]; then
  source_bundle="$here/$bundle_name"
  source_presets="$here/presets"
else
  repo=$(cd "$here/.." && pwd)
  build=$(realpath -m -- "${KV_BUILD_DIR:-$repo/build/linux}")
  source_bundle="$build/$bundle_name"
  source_presets="$build/factory-presets"
  if [ ! -f "$source_bundle/$module_in_bundle" ] || [ ! -d "$source_presets" ]; then
    echo "install.sh: nothing built yet; building $build first"
    bash "$repo/scripts/setup.sh"
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$build" KV_QUILL factory_presets
  fi
fi
[ -f "$source_bundle/$module_in_bundle" ] || fail "no module in $source_bundle"

# Makes a folder with any missing parents, noting each one it made.
new_folders=("${old_folders[@]}")
make_folder () {
  [ -d "$1" ] && return 0
  make_folder "$(dirname "$1")"
  mkdir -- "$1"
  new_folders+=("$1")
}
make_folder "$vst3_folder"
make_folder "$preset_folder"
mkdir -p -- "$store"

# The new copy, complete before the link points at it.
copy="bundle-$(date +%Y%m%d%H%M%S)-$$"
cp -R -- "$source_bundle" "$store/$copy.partial"
mv -T -- "$store/$copy.partial" "$store/$copy"

# The copy the link points at now stays until the next install, for a host that resolved the
# link a moment before the switch.
previous=
[ -L "$link" ] && previous=$(basename -- "$(readlink -- "$link")")
if [ -e "$link" ] && [ ! -L "$link" ]; then
  # A bundle copied in by hand: a real folder cannot be swapped in one rename, so it is moved
  # aside first.
  mv -T -- "$link" "$store/replaced-$copy"
fi
ln -s -- ".kv-quill/$copy" "$vst3_folder/.$bundle_name.link-$$"
mv -T -- "$vst3_folder/.$bundle_name.link-$$" "$link"

# Presets, each written beside its place and renamed into it.
presets=()
declare -A installed=()
for file in "$source_presets"/*.vstpreset; do
  [ -f "$file" ] || continue
  name=$(basename -- "$file")
  cp -- "$file" "$preset_folder/.$name.partial"
  mv -f -- "$preset_folder/.$name.partial" "$preset_folder/$name"
  presets+=("$name")
  installed[$name]=1
done
# Presets of an earlier install that this one no longer has.
for name in "${old_presets[@]}"; do
  [ -n "${installed[$name]:-}" ] || rm -f -- "$preset_folder/$name"
done

{
  for folder in "${new_folders[@]}"; do printf 'folder %s\n' "$folder"; done | sort -u
  for name in "${presets[@]}"; do printf 'preset %s\n' "$name"; done
} > "$manifest.partial"
mv -f -- "$manifest.partial" "$manifest"

# Older copies and whatever an interrupted install left.
for entry in "$store"/* "$store"/.[!.]*; do
  [ -e "$entry" ] || continue
  case "$(basename -- "$entry")" in
    "$copy"|"$previous"|manifest) ;;
    *) rm -rf -- "$entry" ;;
  esac
done

echo "installed kv QUILL: $link"
echo "factory presets (${#presets[@]}): $preset_folder"
