# The WIA host's peak memory through a long colour job against the bytes of one of its pages.
pelmo_add_benchmark(wiahost SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiahost/peak_bench.cpp)
add_dependencies(bench_wiahost wiahost)
target_compile_definitions(bench_wiahost PRIVATE WIAHOST_PATH="$<TARGET_FILE:wiahost>")
