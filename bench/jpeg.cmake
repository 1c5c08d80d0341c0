# The JPEG decode wrapper against bare libjpeg on an A4 300 dpi colour page.
pelmo_add_benchmark(jpeg SOURCES ${CMAKE_CURRENT_LIST_DIR}/jpeg/jpeg_bench.cpp LIBS pelmo_jpegdecode JPEG::JPEG)
