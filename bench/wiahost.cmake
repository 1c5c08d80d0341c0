# The WIA host's peak memory through a long colour job against the bytes of one of its pages.
pelmo_add_benchmark(wiahost SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiahost/peak_bench.cpp)
add_dependencies(bench_wiahost wiahost)
target_compile_definitions(bench_wiahost PRIVATE HOST_PATH="$<TARGET_FILE:wiahost>" HOST_NAME="wiahost"
  RATIO_NAME="wiahost_peak_pages")
# The TWAIN host's peak memory through a long colour job through quenta, the same way.
pelmo_add_benchmark(twainhost SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiahost/peak_bench.cpp)
add_dependencies(bench_twainhost twainhost)
target_compile_definitions(bench_twainhost PRIVATE HOST_PATH="$<TARGET_FILE:twainhost>" HOST_NAME="twainhost"
  RATIO_NAME="twain_job_peak_pages" HOST_TWAIN=1)
# An A4 colour page at 300 dpi through quenta in the benchmark's own process (the platform's
# manager, the driver, the emulated scanner), against libjpeg decoding the scanner's JPEG of the
# page into a bitmap or writing it with libtiff.
pelmo_add_benchmark(twain_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/twain/page_bench.cpp
  LIBS JPEG::JPEG TIFF::TIFF pelmo_twain pelmo_devsetup pelmo_emulator_ports pelmo_win32)
add_dependencies(bench_twain_page quenta Pelmo4700STIWIA PelmoScannerEmulator)
