#!/usr/bin/env bash
# Builds everything and runs every test layer: unit, toolkit, module, command-line and install
# tests natively; the same tests of the Windows build under Wine; the release archives; the
# sanitizer builds; a short run of every fuzzer; the editor in real windows under Xvfb (Linux
# and Wine).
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
(source scripts/wine-env.sh && ctest --test-dir build/windows --output-on-failure)

echo "== Release archives: contents, checksums, the same bytes from another folder, install scripts"
bash tests/scripts/package_test.sh

echo "== Sanitizers"
bash scripts/sanitize.sh

echo "== Fuzzers (15 s each)"
bash scripts/fuzz.sh

echo "== Editor windows (Xvfb, Wine)"
bash scripts/window-tests.sh build/linux build/windows build/asan
