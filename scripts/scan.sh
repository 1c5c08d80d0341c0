#!/usr/bin/env bash
# scripts/scan.sh [twainhost options]
# From a fresh clone: installs what is missing, builds the TWAIN host with the data source and the
# driver (Release, in build/release), and scans the emulated scanner through the TWAIN data source
# into TIFF files: two duplex sheets into try/scan/pages/ unless the options say otherwise (later
# options win). The system root is $PELMO_SYSTEM_ROOT, else try/scan/root/ here; a root without a
# scanner gets the emulated one. PELMO_JOBS sets the build's parallel jobs (default: every core).
# PELMO_BUILD_DIR names a build folder that is already configured (the tests' own, for one); the
# host is brought up to date there instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${PELMO_BUILD_DIR:-}"
if [ -z "$build" ]; then
  build=build/release
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"${PELMO_JOBS:-$(nproc)}" --target twainhost >/dev/null
export PELMO_SYSTEM_ROOT="${PELMO_SYSTEM_ROOT:-$PWD/try/scan/root}"
exec "$build/bin/twainhost" --out try/scan/pages --xfer file --format tiff --duplex --sheets 2 "$@"
