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
# window benchmark TEZMO_BENCH_WINDOW_TIME_LIMIT); one that passes it is named,
# stopped and fails the run instead of waiting for ever.
limit="${TEZMO_BENCH_TIME_LIMIT:-600}"
window_limit="${TEZMO_BENCH_WINDOW_TIME_LIMIT:-2400}"
# run_limited NAME SECONDS COMMAND...
run_limited() {
  local name=$1 seconds=$2 code=0
  shift 2
  echo "== $name"
  timeout --kill-after=30 "$seconds" "$@" || code=$?
  if [[ $code -eq 124 || $code -eq 137 ]]; then
    echo "== FAILED: $name did not end within $seconds s and was stopped"
  elif [[ $code -ne 0 ]]; then
    echo "== FAILED: $name ended with exit code $code"
  fi
  return "$code"
}
status=0
while read -r benchmark; do
  [[ -n "$benchmark" ]] || continue
  (cd "$build" && QT_QPA_PLATFORM=offscreen run_limited "$(basename "$benchmark")" "$limit" \
    "$benchmark" "$@") || status=1
done <"$build/benchmarks.txt"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  run_limited window_benchmark "$window_limit" python3 \
    "$root/tests/apps/tezmo/window_benchmark.py" "$build/apps/tezmo/tezmo" \
    "$build/tests/apps/tezmo/bare_window" || status=1
  run_limited long_text_window_benchmark "$window_limit" python3 \
    "$root/tests/apps/tezmo/long_text_window_benchmark.py" "$build/apps/tezmo/tezmo" \
    "$build/tests/platform/graphics/graphics_text_layout_benchmark" || status=1
fi
exit "$status"
