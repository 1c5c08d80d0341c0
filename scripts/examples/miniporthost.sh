cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target miniporthost
build/release/bin/miniporthost --miniport Sarnel --adapter uw2500 --target 0=disk --target 5=scanner
