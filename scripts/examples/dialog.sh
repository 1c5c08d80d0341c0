cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target twainhost
export PELMO_SYSTEM_ROOT="$PWD/try/dialog/root"
mkdir -p try/dialog
cat > try/dialog/dialog.txt <<'SCRIPT'
select 1055 300
select 1007 Color
render try/dialog/dialog.png
click 1
SCRIPT
PELMO_UI_SCRIPT=try/dialog/dialog.txt build/release/bin/twainhost --ui --xfer file --format tiff \
  --sheets 1 --out try/dialog/pages
build/release/bin/twainhost --defaults --sheets 1 --out try/dialog/defaults
