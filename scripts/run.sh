#!/usr/bin/env bash
# Installs what is missing, builds the app and runs it; arguments go to the app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/app"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEZMO_TESTS=OFF -DTEZMO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tezmo
exec "$build/apps/tezmo/tezmo" "$@"
