#!/usr/bin/env bash
# Builds the given targets in the users' build (RelWithDebInfo, build/users).
# scripts/test.sh and scripts/run.sh both build through here, so they share
# one configuration and one folder: whichever runs second rebuilds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/users"
# The compiler cache is shared between checkouts in different folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEZMO_BENCHMARKS=OFF \
  >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "$@"
