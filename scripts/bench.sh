#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them. Each prints its detail and then
# one line per comparison: "ratio <name> <ours/anchor>".
#   scripts/bench.sh [name-filter]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${PELMO_BUILD_DIR:-$top/build/bench}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMO_SANITIZE=OFF -DPELMO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelmo_benchmarks
filter=${1:-}
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  echo "== $name"
  "$b" || status=1
done
exit $status
