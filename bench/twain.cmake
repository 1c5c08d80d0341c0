# The TWAIN framework's transfers of an A4 300 dpi colour page against a memcpy of its bytes.
pelmo_add_benchmark(twain_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/twain/transfer_bench.cpp LIBS pelmo_framework)
