cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup ZYXDemo
export PELMO_SYSTEM_ROOT="$PWD/try/zyxdemo/root"
build/release/bin/devsetup --toolkit       # the scanner, and the imaging toolkit
here="$PWD"
cat > try/zyxdemo/start.txt <<SCRIPT
render $here/try/zyxdemo/start.png
key 4
command 204
SCRIPT
demo="$PELMO_SYSTEM_ROOT/drives/c/Orvit/ZYX Demo"  # the program's folder: languages, help, images
mkdir -p "$demo"
cd "$demo"
PELMO_UI_SCRIPT="$here/try/zyxdemo/start.txt" "$here/build/release/bin/ZYXDemo"
