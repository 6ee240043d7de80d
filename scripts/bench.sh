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
status=0
while read -r benchmark; do
  [[ -n "$benchmark" ]] || continue
  echo "== $(basename "$benchmark")"
  (cd "$build" && QT_QPA_PLATFORM=offscreen "$benchmark" "$@") || status=1
done <"$build/benchmarks.txt"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  echo "== window_benchmark"
  python3 "$root/tests/apps/tezmo/window_benchmark.py" "$build/apps/tezmo/tezmo" \
    "$build/tests/apps/tezmo/bare_window" || status=1
  python3 "$root/tests/apps/tezmo/long_text_window_benchmark.py" "$build/apps/tezmo/tezmo" || status=1
fi
exit "$status"
