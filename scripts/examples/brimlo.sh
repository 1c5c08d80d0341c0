cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup brimlo mkqxn
export PELMO_SYSTEM_ROOT="$PWD/try/brimlo/root"
build/release/bin/devsetup                 # the scanner and the firmware-update component
mkdir -p "$PELMO_SYSTEM_ROOT/drives/c/fw"
build/release/bin/mkqxn 0 3.20.0301 "$PELMO_SYSTEM_ROOT/drives/c/fw/new.qxn"
cat > try/brimlo/flash.txt <<'SCRIPT'
choose 1000 0
click 1013
file C:\fw\new.qxn
click 1011
click 1014
wait 3000
click 1013
render try/brimlo/flashed.png
click 1
SCRIPT
PELMO_UI_SCRIPT=try/brimlo/flash.txt build/release/bin/brimlo
