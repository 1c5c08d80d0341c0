cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target Fenmor
mkdir -p try/fenmor/disk
cp build/release/bin/{Fenmor,DaZuze32.sys,WnAspi32.dll} try/fenmor/disk/
export PELMO_SYSTEM_ROOT="$PWD/try/fenmor/root"
try/fenmor/disk/Fenmor; echo $?
try/fenmor/disk/Fenmor remove; echo $?
