#!/usr/bin/env bash
# A developer's check in a real host (the test command does not run it: Ardour is a large
# dependency). Runs kv QUILL in Ardour 7 (Debian's `ardour`), headless through ardour7-lua with
# the Dummy backend, as a user would use it, each step a fresh Ardour with a time limit:
#   create   a session with a stereo track, kv QUILL inserted: the values Ardour reads, the band
#            switches on; then settings made through Ardour, the values read back, saved;
#   reopen   the saved session: the same values;
#   preset   every factory preset loaded through Ardour's preset API (what its preset menu
#            does), each in the saved session: no freeze, and the values are the preset's;
#   reset    Ardour's "Reset Plugin" (every parameter to its declared default): the values of a
#            freshly inserted instance, which sound the same.
#
#   bash scripts/ardour-check.sh [BUILD_DIR]     (default build/linux, built first)
#
# KV_STEP_SECONDS sets each step's time limit (90 s); a step that passes takes a few seconds.
#
# Everything Ardour writes (configuration, plug-in cache, the session) and the installed bundle
# and presets stay in a temporary HOME that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/linux}
step_seconds=${KV_STEP_SECONDS:-90}
settings="Gain_MF2=6 Freq_MF2=2500 Q_MF2=2 ChanStatus_HF=0 Level=-3 Range=80"

command -v ardour7-lua >/dev/null || { echo "ardour-check: needs Ardour 7 (apt-get install ardour)" >&2; exit 2; }
[ -x "$build/host/kvquill-host" ] || { echo "ardour-check: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
KV_BUILD_DIR=$build bash scripts/install.sh >/dev/null
bundle=$HOME/.vst3/KV_QUILL.vst3
presets=$HOME/.vst3/presets/Korvel\ Soft/kv\ QUILL
# Ardour lists only the plug-ins in its scan cache; its own scanner fills it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$bundle"

failures=0
fail () {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ardour_step NAME LABEL [VAR=VALUE...]: one Ardour run of scripts/ardour-check.lua; its "value"
# lines (Title plain) go to $work/NAME.values. Returns non-zero when Ardour hung, failed or said
# so, and counts a failure named LABEL.
ardour_step () {
  local name=$1 label=$2 status=0
  shift 2
  env KV_SESSION="$work/session" "$@" timeout "$step_seconds" ardour7-lua scripts/ardour-check.lua \
    >"$work/$name.out" 2>&1 || status=$?
  awk '$1 == "value" { print $2, $3 }' "$work/$name.out" >"$work/$name.values"
  if [ "$status" -eq 124 ]; then
    fail "$label: Ardour did not finish within $step_seconds s"
    return 1
  fi
  if [ "$status" -ne 0 ] || grep -q '^error\|^Error' "$work/$name.out"; then
    fail "$label: $(grep -m1 '^error\|^Error' "$work/$name.out" || echo "exit code $status")"
    return 1
  fi
}

# same_values NAME EXPECTED ACTUAL: every title in EXPECTED has the same value in ACTUAL (to
# 0.001 of the plain value, as Ardour reads them in single precision).
same_values () {
  local differences
  differences=$(awk 'NR == FNR { want[$1] = $2; next }
                     ($1 in want) { seen[$1] = 1; d = $2 - want[$1]; if (d < 0) d = -d
                                    if (d > 0.001 * (1 + (want[$1] < 0 ? -want[$1] : want[$1])))
                                      print $1 " is " $2 ", expected " want[$1] }
                     END { for (t in want) if (!(t in seen)) print t " missing" }' "$2" "$3")
  if [ -n "$differences" ]; then
    fail "$1: $(echo "$differences" | tr '\n' ';')"
  fi
}

# values_of TITLE=VALUE...: the lines "Title value" of the settings.
values_of () {
  tr ' ' '\n' <<<"$*" | tr '=' ' '
}

echo "== create: insert, read every parameter, set values, save"
if ardour_step create create KV_STEP=create KV_SETTINGS="$settings"; then
  sed -n '/^inserted/,/^set/p' "$work/create.out" | awk '$1 == "value" { print $2, $3 }' >"$work/inserted.values"
  sed -n '/^set/,$p' "$work/create.out" | awk '$1 == "value" { print $2, $3 }' >"$work/set.values"
  echo "  $(wc -l <"$work/inserted.values") parameters; at insertion: $(grep ChanStatus "$work/inserted.values" | tr '\n' ' ')"
  same_values "switches at insertion" <(printf 'ChanStatus_%s 1\n' LF MF1 MF2 MF3 MF4 HF) "$work/inserted.values"
  same_values "settings read back" <(values_of "$settings") "$work/set.values"
fi

echo "== reopen: the saved session"
if ardour_step reopen reopen KV_STEP=reopen; then
  same_values "reopened session" "$work/set.values" "$work/reopen.values"
fi

echo "== preset: every factory preset through Ardour's preset API"
loaded=0
for file in "$presets"/*.vstpreset; do
  name=$(basename "$file" .vstpreset)
  # The preset's values as the project's own host reads the file, in their texts (a factory
  # preset's values are exact at the precision its texts show).
  "$build/host/kvquill-host" preset load "$file" --bundle "$bundle" |
    awk '$1 ~ /^[0-9]+$/ { t = $NF; print $2, (t == "On" ? 1 : t == "Off" ? 0 : t) }' >"$work/expected.values"
  if ardour_step preset "preset \"$name\"" KV_STEP=preset KV_PRESET="$name"; then
    same_values "preset \"$name\"" "$work/expected.values" "$work/preset.values"
    loaded=$((loaded + 1))
  fi
done
echo "  $loaded presets loaded"

echo "== reset: Ardour's Reset Plugin"
if ardour_step reset reset KV_STEP=reset; then
  same_values "reset to defaults" "$work/inserted.values" "$work/reset.values"
fi

if [ "$failures" -ne 0 ]; then
  echo "ardour-check: $failures failures"
  exit 1
fi
echo "ardour-check: all steps passed"
