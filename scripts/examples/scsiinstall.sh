cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELMO_TESTS=OFF
cmake --build build/release -j"$(nproc)" --target XJQScsiInstall Sarnel
mkdir -p try/scsiinstall/disk
cp build/release/bin/XJQScsiInstall build/release/modules/Sarnel.mpd \
  install/scsiinstall/examples/Delvins.INI install/scsiinstall/examples/Sarnel.inf try/scsiinstall/disk/
PELMO_SYSTEM_ROOT="$PWD/try/scsiinstall/root" try/scsiinstall/disk/XJQScsiInstall /S; echo $?
