#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each one that has a seed corpus in fuzz/corpus/<name>/.
#
#   scripts/fuzz.sh                  every target for a few seconds (the test command's run)
#   scripts/fuzz.sh 3600             every target for an hour
#   scripts/fuzz.sh 3600 process     one target for an hour
#   FUZZ_JOBS=2 scripts/fuzz.sh ...  that many fuzzing processes per target (fork mode)
#
# New inputs go to build/fuzz/corpus/<name>/ (the seed corpus is only read); a crash or a
# sanitizer report stops the run with the input in build/fuzz/artifacts/<name>/. Replay one
# with: build/fuzz/fuzz/<name>_fuzzer <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-15}
shift $(( $# > 0 ? 1 : 0 ))
jobs=$(nproc)
parallel=()
if (( ${FUZZ_JOBS:-1} > 1 )); then
  parallel=(-fork="$FUZZ_JOBS")
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_BUILD_TESTS=OFF -DKV_BUILD_FUZZERS=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link" \
  -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
ninja -C build/fuzz -j"$jobs" fuzzers

if (( $# > 0 )); then
  targets=("$@")
else
  targets=()
  for corpus in fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for name in "${targets[@]}"; do
  fuzzer=build/fuzz/fuzz/${name}_fuzzer
  if [[ ! -x $fuzzer ]]; then
    echo "no fuzz target $name (expected $fuzzer)" >&2
    exit 1
  fi
  echo "== Fuzzing $name for ${seconds}s"
  mkdir -p "build/fuzz/corpus/$name" "build/fuzz/artifacts/$name"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${parallel[@]}" \
    -artifact_prefix="build/fuzz/artifacts/$name/" \
    "build/fuzz/corpus/$name" "fuzz/corpus/$name"
done
