cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup setup_medium
export PELMO_SYSTEM_ROOT="$PWD/try/setup/root"
build/release/bin/devsetup --toolkit       # the machine, with the demo's run-time
rm -rf try/setup/medium && cp -r build/release/medium try/setup/medium
(cd try/setup/medium && ./Setup /S; echo $?)
ls "try/setup/root/drives/c/Program Files/Orvit/Zyx/bin"
