#!/usr/bin/env bash
# Installs what is missing, builds every benchmark in Release and runs them
# all; each prints its figures next to a baseline measured in the same run.
# Arguments go to every benchmark (e.g. --benchmark_filter=Scroll).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/bench"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# The benchmarks live beside the tests: both are configured, only the benchmarks are built.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEZMO_TESTS=ON \
  -DTEZMO_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target benchmarks
# Each benchmark runs under a time limit in seconds (TEZMO_BENCH_TIME_LIMIT, the
# window benchmark TEZMO_BENCH_WINDOW_TIME_LIMIT); one that passes it, ends with
# an error or reports an error for one of its benchmarks is named and fails the
# run (scripts/run_benchmark.sh).
limit="${TEZMO_BENCH_TIME_LIMIT:-600}"
window_limit="${TEZMO_BENCH_WINDOW_TIME_LIMIT:-2400}"
run_benchmark="$root/scripts/run_benchmark.sh"
status=0
while read -r benchmark; do
  [[ -n "$benchmark" ]] || continue
  (cd "$build" && QT_QPA_PLATFORM=offscreen "$run_benchmark" "$(basename "$benchmark")" \
    "$limit" "$benchmark" "$@") || status=1
done <"$build/benchmarks.txt"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  "$run_benchmark" window_benchmark "$window_limit" python3 \
    "$root/tests/apps/tezmo/window_benchmark.py" "$build/apps/tezmo/tezmo" \
    "$build/tests/apps/tezmo/bare_window" || status=1
  "$run_benchmark" long_text_window_benchmark "$window_limit" python3 \
    "$root/tests/apps/tezmo/long_text_window_benchmark.py" "$build/apps/tezmo/tezmo" \
    "$build/tests/platform/graphics/graphics_text_layout_benchmark" || status=1
fi
exit "$status"
