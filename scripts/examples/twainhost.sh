cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target twainhost
export PELMO_SYSTEM_ROOT="$PWD/try/twainhost/root"
build/release/bin/twainhost --list
build/release/bin/twainhost --out try/twainhost/pages --xfer memory --type grey --duplex --sheets 1
