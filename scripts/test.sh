#!/usr/bin/env bash
# Checks that every source file is named in a CMake file, builds everything (the benchmarks too,
# which are not run) with gcc, AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# and runs every test; then, when clang is there, builds the programs and libraries again with clang
# and warnings as errors (not the tests) and runs each libFuzzer target for a short while. These two
# builds are what CI runs; PELMO_RELEASE_CHECK=ON adds, between them, the programs and libraries
# compiled optimised as the README's Release build does (warnings as errors, not the tests), which
# shows gcc's optimiser-only warnings: run it before landing a change.
#   scripts/test.sh [ctest arguments...]     e.g. scripts/test.sh -R '^framework\.'
# PELMO_SANITIZE=OFF builds without the sanitizers; PELMO_WERROR=OFF keeps warnings as warnings;
# PELMO_FUZZ_SECONDS=0 skips the clang build and the fuzzers (PELMO_FUZZ_SECONDS=N runs each N
# seconds, 5 by default); PELMO_CLANG_TESTS=ON compiles the tests under clang too;
# PELMO_BUILD_DIR chooses the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/check-sources.sh"

build=${PELMO_BUILD_DIR:-$top/build/test}
jobs=${PELMO_JOBS:-$(nproc)}
werror=${PELMO_WERROR:-ON}
# Line tables are all the sanitizers' reports need (file and line of each frame); full debug
# information would cost CI compile and link time.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPELMO_SANITIZE="${PELMO_SANITIZE:-ON}" \
  -DPELMO_WERROR="$werror" -DPELMO_BENCH=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300 "$@")

if [ $# -eq 0 ] && [ "${PELMO_RELEASE_CHECK:-OFF}" = ON ]; then
  # Some of gcc's warnings (-Wrestrict, -Warray-bounds) come from its
  # optimiser and fire only in an optimised build without the sanitizers, whose checks hide them:
  # neither the build above at any optimisation level nor clang's below shows them.
  release=${PELMO_RELEASE_BUILD_DIR:-$top/build/release-check}
  cmake -S "$top" -B "$release" -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF -DPELMO_WERROR="$werror" >/dev/null
  cmake --build "$release" -j "$jobs"
fi

fuzz_seconds=${PELMO_FUZZ_SECONDS:-5}
if [ $# -eq 0 ] && [ "$fuzz_seconds" != 0 ] && command -v clang++ >/dev/null; then
  # Unoptimised and without debug information: this build checks that the programs and libraries
  # compile clean under clang and runs each fuzzer briefly; scripts/fuzz.sh keeps an optimised
  # build of its own. The tests stay out unless asked for: on a two-core machine CI has no time
  # to compile them twice.
  fuzz=${PELMO_FUZZ_BUILD_DIR:-$top/build/clang}
  CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz" -DCMAKE_BUILD_TYPE= -DPELMO_FUZZ=ON \
    -DPELMO_TESTS="${PELMO_CLANG_TESTS:-OFF}" -DPELMO_WERROR="$werror" -DPELMO_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
  cmake --build "$fuzz" -j "$jobs"
  (cd "$fuzz" && ctest --output-on-failure -L fuzz -j "$jobs")
fi
