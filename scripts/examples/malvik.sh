cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target malvik devsetup
export PELMO_SYSTEM_ROOT="$PWD/try/malvik/root"
build/release/bin/devsetup                 # registers the emulated scanner, as Plug and Play would
cd try/malvik
printf '[Settings]\ncaps=1\n' > QxnQLTUtil.ini   # "caps=1": write the capability report
cat > calibrate.txt <<'SCRIPT'
check 1016 1
click 1014
render main.png
click 1020
check 1024 1
click 1025
SCRIPT
PELMO_UI_SCRIPT=calibrate.txt ../../build/release/bin/malvik
