cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup setup_medium PelmoBatch
export PELMO_SYSTEM_ROOT="$PWD/try/dorpel/root"
build/release/bin/devsetup --toolkit       # the machine, with the demo's run-time
rm -rf try/dorpel/medium && cp -r build/release/medium try/dorpel/medium
(cd try/dorpel/medium && ./Setup /S; echo $?)
bin="$PELMO_SYSTEM_ROOT/drives/c/Program Files/Orvit/Zyx/bin"
echo "click 1" > try/dorpel/ok.txt          # the user's part: OK
PELMO_UI_SCRIPT=try/dorpel/ok.txt "$bin/Dorpel.exe"; echo $?
for i in $(seq 100); do [ -e "$bin" ] || break; sleep 0.1; done    # the batch ends after Dorpel
test ! -e "$bin" && echo "install folder removed"
