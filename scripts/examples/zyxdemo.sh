cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup ZYXDemo
export PELMO_SYSTEM_ROOT="$PWD/try/zyxdemo/root"
build/release/bin/devsetup --toolkit       # the scanner, and the imaging toolkit
here="$PWD"
cat > try/zyxdemo/scan.txt <<SCRIPT
# the first start asks for the scanner: the emulated one, the list's first
choose 200 0
click 1
# Scanner Settings: both sides of each sheet
command 312
check 100 1
click 1
# Enter scans the sheets of the feeder
key enter
render $here/try/zyxdemo/scanned.png
SCRIPT
demo="$PELMO_SYSTEM_ROOT/drives/c/Orvit/ZYX Demo"  # the program's folder: languages, help, images
mkdir -p "$demo"
cd "$demo"
PELMO_UI_SCRIPT="$here/try/zyxdemo/scan.txt" "$here/build/release/bin/ZYXDemo"
ls Images/00000001
