cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target twainhost malvik brimlo devsetup
export PELMO_SYSTEM_ROOT="$PWD/try/desktop/root"
echo "the windows go to the display $DISPLAY"
build/release/bin/devsetup                 # the emulated scanner, as Plug and Play would
# quenta's settings dialog: choose, then press Scan (Cancel or Escape ends the run with exit 6)
build/release/bin/twainhost --ui --xfer file --format tiff --sheets 1 --out try/desktop/pages
build/release/bin/malvik                   # the calibration tool; Close ends it
build/release/bin/brimlo                   # the firmware flash tool; Close ends it
