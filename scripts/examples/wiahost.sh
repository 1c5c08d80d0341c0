cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target wiahost
export PELMO_SYSTEM_ROOT="$PWD/try/wiahost/root"
build/release/bin/wiahost --out try/wiahost/pages --duplex --sheets 1
