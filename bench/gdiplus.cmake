# The GDI+ TIFF encoder with CCITT G4 against libtiff alone on an A4 300 dpi bilevel page.
pelmo_add_benchmark(gdiplus SOURCES ${CMAKE_CURRENT_LIST_DIR}/gdiplus/g4_bench.cpp LIBS pelmo_gdiplus pelmo_bench_support)
