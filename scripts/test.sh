#!/usr/bin/env bash
# Builds everything and runs every test layer: unit, toolkit, module, real-time, command-line and
# install tests natively; the same tests of the Windows build under Wine; the release archives
# and the Windows setup program; the sanitizer builds; a short run of every fuzzer; the editor in
# real windows under Xvfb (Linux and Wine). At the end (also after a failure) it prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
stage_names=()
stage_seconds=()
current_stage=""
current_start=0

# stage NAME COMMAND...: runs the command as one timed stage.
stage () {
  echo "== $1"
  current_stage=$1
  current_start=$SECONDS
  "${@:2}"
  stage_names+=("$1")
  stage_seconds+=($((SECONDS - current_start)))
  current_stage=""
}

print_stage_times () {
  local status=$? total=0 i
  echo
  echo "Stage times:"
  printf '| %-72s | %7s |\n' "stage" "seconds"
  printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..74})" "---------"
  for i in "${!stage_names[@]}"; do
    printf '| %-72s | %7d |\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
    total=$((total + stage_seconds[i]))
  done
  if [ -n "$current_stage" ]; then
    printf '| %-72s | %7d |\n' "$current_stage (failed)" $((SECONDS - current_start))
    total=$((total + SECONDS - current_start))
  fi
  printf '| %-72s | %7d |\n' "total" "$total"
  exit "$status"
}
trap print_stage_times EXIT

linux_build () {
  cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C build/linux -j"$jobs"
}

windows_build () {
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  ninja -C build/windows -j"$jobs"
}

windows_tests () {
  (source scripts/wine-env.sh && ctest --test-dir build/windows --output-on-failure)
}

stage "Setup (packages)" bash scripts/setup.sh
stage "Linux build" linux_build
stage "Linux tests (unit, toolkit, module, real-time, command line, install)" \
  ctest --test-dir build/linux --output-on-failure
stage "Windows build" windows_build
stage "Windows tests (Wine)" windows_tests
stage "Release archives and setup program (contents, same bytes elsewhere, install)" \
  bash tests/scripts/package_test.sh
stage "AddressSanitizer and UndefinedBehaviorSanitizer (unit, module)" bash scripts/sanitize.sh asan
stage "ThreadSanitizer (thread hand-over, analysis ring)" bash scripts/sanitize.sh tsan
stage "Fuzzers (15 s each)" bash scripts/fuzz.sh
stage "Editor windows (Xvfb: Linux, AddressSanitizer, Wine)" \
  bash scripts/window-tests.sh build/linux build/windows build/asan
