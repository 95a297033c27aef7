#!/usr/bin/env bash
# Sanitizer builds with clang: the unit and module tests under AddressSanitizer with
# UndefinedBehaviorSanitizer and leak detection (build/asan), and the thread hand-over and
# analysis ring stress tests, the tone match worker and the preset folder scan under
# ThreadSanitizer (build/tsan). Any report fails the run.
# Usage: scripts/sanitize.sh [asan|tsan] (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# configure <build dir> <compile flags> <link flags>
configure () {
  CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" -DCMAKE_EXE_LINKER_FLAGS="$3" \
    -DCMAKE_SHARED_LINKER_FLAGS="$3" -DCMAKE_MODULE_LINKER_FLAGS="$3" >/dev/null
}

asan_tests () {
  echo "== Unit and module tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  local asan="-fsanitize=address,undefined -fno-sanitize-recover=all"
  # The module links with --no-undefined, so it takes the shared sanitizer runtime; the test
  # programs take the same one, found through the run path.
  configure build/asan "$asan -fno-omit-frame-pointer" \
    "$asan -shared-libsan -Wl,-rpath,$(clang -print-runtime-dir)"
  ninja -C build/asan -j"$jobs" unit_tests module_tests factory_presets
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/asan/tests/unit_tests
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/asan/tests/module_tests --bundle=build/asan/KV_QUILL.vst3
}

tsan_tests () {
  echo "== Thread hand-over and analysis ring under ThreadSanitizer"
  configure build/tsan "-fsanitize=thread -fno-omit-frame-pointer" "-fsanitize=thread"
  ninja -C build/tsan -j"$jobs" unit_tests
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    build/tsan/tests/unit_tests --gtest_filter='ProcessorThreads*:AnalysisRingThreads*:AnalyzerFeedThreads*:AnalyzerPath.DisplaysOpenAndClose*:MatchPanelTest.EndingDuringAFit*:PresetScanTest.TheLibrary*:PresetScanTest.Stopping*:EditorWorkflow.TheMenuShowsReading*'
}

case ${1:-both} in
  asan) asan_tests ;;
  tsan) tsan_tests ;;
  both) asan_tests; tsan_tests ;;
  *) echo "usage: $0 [asan|tsan]" >&2; exit 2 ;;
esac
