# Pages through the driver's scan session (emulator, USB transport, escape calls) against bare
# libjpeg decoding and bare libtiff G4 encoding of the same page.
pelmo_add_benchmark(driver SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver/page_bench.cpp
  LIBS pelmo_stidriver_internals pelmo_emulator_ports pelmo_bench_support JPEG::JPEG)
