#!/usr/bin/env bash
# Builds everything and runs every test layer: unit and module tests natively, the module tests
# of the Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)

echo "== Linux build and tests"
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/linux -j"$jobs"
ctest --test-dir build/linux --output-on-failure

echo "== Thread hand-over under ThreadSanitizer"
tsan="-fsanitize=thread"
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="$tsan" \
  -DCMAKE_SHARED_LINKER_FLAGS="$tsan" -DCMAKE_MODULE_LINKER_FLAGS="$tsan" >/dev/null
ninja -C build/tsan -j"$jobs" unit_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  build/tsan/tests/unit_tests --gtest_filter='ProcessorThreads*'

echo "== Windows build and tests (Wine)"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
ninja -C build/windows -j"$jobs"
source scripts/wine-env.sh
ctest --test-dir build/windows --output-on-failure
