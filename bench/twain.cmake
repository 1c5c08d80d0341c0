# The TWAIN framework's transfers of A4 300 dpi pages: native and memory transfers against a memcpy
# of the page, TIFF files against libtiff writing the same data.
pelmo_add_benchmark(twain_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/twain/transfer_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/twain/held_page.cpp LIBS pelmo_framework)
pelmo_add_benchmark(twain_tiff SOURCES ${CMAKE_CURRENT_LIST_DIR}/twain/tiff_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/twain/held_page.cpp LIBS pelmo_framework TIFF::TIFF)
# Constraining an enumeration of 15,000 values to a range, against sorting the same numbers.
pelmo_add_benchmark(twain_constrain SOURCES ${CMAKE_CURRENT_LIST_DIR}/twain/constrain_bench.cpp LIBS pelmo_framework)
