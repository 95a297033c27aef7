#!/usr/bin/env bash
# The editor in real windows: the window tests on a private Xvfb display against the Linux
# window host, against an AddressSanitizer build of the host and the module (leaks and memory
# errors fail), and against the Windows host and DLL under Wine in a throwaway prefix.
# Usage: scripts/window-tests.sh [LINUX_BUILD_DIR [WINDOWS_BUILD_DIR [ASAN_BUILD_DIR]]]
# (defaults build/linux, build/windows and build/window-asan; an existing sanitizer build, such
# as the one scripts/sanitize.sh leaves in build/asan, is reused as it is configured)
set -euo pipefail
cd "$(dirname "$0")/.."

linux=${1:-build/linux}
windows=${2:-build/windows}
asan=${3:-build/window-asan}
jobs=$(nproc)

echo "== Window tests: Linux and Windows builds"
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$linux" -j"$jobs" window_tests kvquill-window KV_QUILL window_fixture_resizable
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
ninja -C "$windows" -j"$jobs" kvquill-window KV_QUILL window_fixture_resizable

echo "== Window tests: host and module under AddressSanitizer"
# The module links with --no-undefined, so both take the shared sanitizer runtime.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
[ -f "$asan/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$sanitize -fno-omit-frame-pointer" -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize -shared-libsan -Wl,-rpath,$(clang -print-runtime-dir)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize -shared-libsan -Wl,-rpath,$(clang -print-runtime-dir)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$sanitize -shared-libsan -Wl,-rpath,$(clang -print-runtime-dir)" >/dev/null
ninja -C "$asan" -j"$jobs" kvquill-window KV_QUILL

echo "== Window tests: Xvfb, Wine"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Wine starts inside the display's lifetime and its prefix goes with it. The first screen holds
# the editor at 200 % (1680 x 1280) with the window's frame; on the second, smaller one an editor
# that asks for 200 % must open at a zoom that fits.
for screen in 2560x1600 1920x1080; do
  filter='*'
  [ "$screen" = 2560x1600 ] || filter='*OpensAtTheLargestZoomThatFitsTheScreen*'
  xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
    set -euo pipefail
    source scripts/wine-env.sh
    "$0/tests/window/window_tests" --gtest_filter="$3" \
      --linux-host "$0/host/window/kvquill-window" --linux-bundle "$0/KV_QUILL.vst3" \
      --linux-resizable "$0/tests/window/Resizable.vst3" \
      --asan-host "$2/host/window/kvquill-window" --asan-bundle "$2/KV_QUILL.vst3" \
      --windows-host "$1/host/window/kvquill-window.exe" --windows-bundle "$1/KV_QUILL.vst3" \
      --windows-resizable "$1/tests/window/Resizable.vst3" \
      --wine "$KV_WINE"
  ' "$(cd "$linux" && pwd)" "$(cd "$windows" && pwd)" "$(cd "$asan" && pwd)" "$filter"
done
