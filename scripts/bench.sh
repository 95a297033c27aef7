#!/usr/bin/env bash
# Builds the benchmarks (Release, build/bench) and runs the processor benchmarks: the sample path
# on each instruction set this CPU can run against the reference order, the coefficient update,
# and automation. Prints ns per stereo frame and, at the end, markdown tables with the ratios
# (medians of the repetitions, all from this one run). Extra arguments go to the benchmark, for
# example --benchmark_filter=automation or --benchmark_repetitions=9. Then the editor's response
# display: its curves for the display's width, one draw, and ticks when nothing changed. Then the
# analyzer: process() with the tap running against without (the ratio), and one editor frame.
# Then the tone match over 10 s of 48 kHz audio against its goal of one second. Last the open
# editor's CPU time with the test signal playing in real time (10 s per case): at 100 % and 200 %
# with the analyzer running and idle, each against the whole frame redrawn on every tick.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCHMARKS=ON >/dev/null
ninja -C build/bench -j2 processor_bench response_display_bench analyzer_bench match_bench \
  editor_cpu_bench
build/bench/bench/processor_bench --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_report_aggregates_only=true "$@"
build/bench/bench/response_display_bench --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_report_aggregates_only=true
# Repetitions interleaved at random, so that a change in the machine's load between the two
# variants does not pass for the tap's cost.
build/bench/bench/analyzer_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
build/bench/bench/match_bench --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_report_aggregates_only=true
build/bench/bench/editor_cpu_bench 10
