#!/usr/bin/env bash
# Builds and runs one libFuzzer target for a while.
#   scripts/fuzz.sh NAME SECONDS      (scripts/fuzz.sh list   shows the targets)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${PELMO_BUILD_DIR:-$top/build/fuzz}
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMO_FUZZ=ON -DPELMO_TESTS=OFF >/dev/null
name=${1:?usage: fuzz.sh NAME SECONDS}
if [ "$name" = list ]; then
  cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p'
  exit 0
fi
seconds=${2:-30}
target=fuzz_$name
[[ "$name" == fuzz_* ]] && target=$name
cmake --build "$build" -j "$(nproc)" --target "$target"
exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
corpus_seed=$(find "$top" -path "$top/build" -prune -o -type d -path "*/corpus/${target#fuzz_}" -print | head -n 1)
work=$build/corpus/$target
mkdir -p "$work"
args=("$work")
[ -d "$corpus_seed" ] && args+=("$corpus_seed")
"$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${args[@]}"
