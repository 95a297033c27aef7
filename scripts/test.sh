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

echo "== Windows build and tests (Wine)"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
ninja -C build/windows -j"$jobs"
source scripts/wine-env.sh
ctest --test-dir build/windows --output-on-failure
