cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target devsetup
export PELMO_SYSTEM_ROOT="$PWD/try/toolkit/root"
build/release/bin/devsetup --toolkit       # the scanner, and the imaging toolkit
