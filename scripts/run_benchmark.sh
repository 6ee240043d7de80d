#!/usr/bin/env bash
# run_benchmark.sh NAME SECONDS COMMAND...
# Runs one benchmark program for scripts/bench.sh under a time limit in
# seconds. It fails, saying "== FAILED: NAME ..." with the reason, when the
# program passes the limit (it is stopped), ends with an error, or reports an
# error for one of its benchmarks: Google Benchmark programs end with status 0
# all the same, so their results (written as JSON through the library's
# BENCHMARK_OUT variable) are read for runs that reported one, each named
# with its message.
set -uo pipefail
name=$1 seconds=$2
shift 2
results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "== $name"
code=0
BENCHMARK_OUT="$results" BENCHMARK_OUT_FORMAT=json timeout --kill-after=30 "$seconds" "$@" || code=$?
if [[ $code -eq 124 || $code -eq 137 ]]; then
  echo "== FAILED: $name did not end within $seconds s and was stopped"
  exit "$code"
elif [[ $code -ne 0 ]]; then
  echo "== FAILED: $name ended with exit code $code"
  exit "$code"
fi
# An empty file: nothing ran (a filter matched none), or no Google Benchmark program.
python3 - "$name" "$results" <<'EOF'
import json
import sys

name, path = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as file:
    text = file.read()
if not text.strip():
    sys.exit(0)
try:
    runs = json.loads(text).get("benchmarks", [])
except ValueError as error:
    print("== FAILED: %s wrote results that cannot be read (%s)" % (name, error))
    sys.exit(1)
failed = [run for run in runs if run.get("error_occurred")]
for run in failed:
    print("== FAILED: %s: %s reported an error: %s"
          % (name, run.get("name", "?"), run.get("error_message", "")))
sys.exit(1 if failed else 0)
EOF
