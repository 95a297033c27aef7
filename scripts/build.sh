#!/usr/bin/env bash
# Builds both bundles (Linux natively, Windows with MinGW-w64) with their moduleinfo.json and the
# factory presets, and runs the main job: shows what a host sees in each bundle, renders audio
# through the Linux bundle and plots its response.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/linux -j"$jobs" KV_QUILL kvquill-host factory_presets
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
ninja -C build/windows -j"$jobs" KV_QUILL kvquill-host factory_presets

echo "== Linux bundle: build/linux/KV_QUILL.vst3"
build/linux/host/kvquill-host info build/linux/KV_QUILL.vst3

echo "== The equaliser at work: build/demo/*.wav, docs/response.png"
bash scripts/demo.sh

echo "== Windows bundle: build/windows/KV_QUILL.vst3 (under Wine)"
source scripts/wine-env.sh
"$KV_WINE" build/windows/host/kvquill-host.exe info "Z:$PWD/build/windows/KV_QUILL.vst3"
