# Helpers shared by every folder's CMakeLists.txt.

# pelmo_add_tests(<target> PREFIX <ctest prefix> SOURCES <files...> [LIBS <libs...>])
# One GoogleTest program per folder; each of its suites shows up in CTest as "<prefix><Suite>".
# Every test program links the shared test helpers (testsupport/).
function(pelmo_add_tests target)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS" ${ARGN})
  if(NOT PELMO_TESTS)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} pelmo_testsupport GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    PELMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PELMO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PELMO_MODULE_DIR="${PELMO_MODULE_DIR}")
  target_precompile_headers(${target} REUSE_FROM pelmo_test_pch)
  # Each suite runs in one process, as the CTest "<prefix><Suite>" (for parameterised suites the
  # name their instantiation gives): starting a sanitized test program costs more than most
  # tests, so a process per test would spend most of CI starting programs. The suites are listed
  # just before CTest runs (cmake/PelmoTestSuites.cmake), again whenever the program is rebuilt.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(PELMO_EXE [==[$<TARGET_FILE:${target}>]==])
set(PELMO_LIST [==[${list_file}]==])
if(NOT EXISTS \"\${PELMO_EXE}\")
  add_test([==[${T_PREFIX}NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${PELMO_LIST}\" OR \"\${PELMO_EXE}\" IS_NEWER_THAN \"\${PELMO_LIST}\")
    set(PELMO_PREFIX [==[${T_PREFIX}]==])
    set(PELMO_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(PELMO_ENV [==[PELMO_MODULE_PATH=${PELMO_MODULE_DIR};DISPLAY=;PELMO_DISPLAY=none]==])
    include([==[${CMAKE_SOURCE_DIR}/cmake/PelmoTestSuites.cmake]==])
  endif()
  include(\"\${PELMO_LIST}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# pelmo_add_fuzzer(<name> SOURCES <files...> [LIBS <libs...>])
# A libFuzzer target fuzz_<name> whose seeds live in the folder's corpus/<name>/.
# Under clang with PELMO_FUZZ it is a real fuzzer, registered as the CTest "fuzz.<name>" that
# runs for PELMO_FUZZ_SECONDS. Otherwise it replays its seed corpus as an ordinary test, so the
# seeds stay covered under the sanitizers of the normal build.
set(PELMO_FUZZ_SECONDS 10 CACHE STRING "How long CTest runs each fuzzer")
function(pelmo_add_fuzzer name)
  cmake_parse_arguments(F "" "PREFIX" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(PELMO_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(pelmo_fuzzers fuzz_${name})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${name}
      COMMAND fuzz_${name} -max_total_time=${PELMO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 ${work} ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  elseif(PELMO_TESTS)
    add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    if(NOT F_PREFIX)
      set(F_PREFIX "fuzz.")
    endif()
    add_test(NAME ${F_PREFIX}replay.${name} COMMAND fuzz_${name} ${corpus})
  endif()
endfunction()

# pelmo_add_platform_library(<target> <sources...>)
# A platform layer stands in for a system library, of which a process has exactly one: every
# program and every loaded module that links the layer shares its state (handles, heaps, clock,
# registry cache, windows, class registrations). So each layer is a shared library that exports
# its whole API, kept out of the modules folder that LoadLibrary searches.
function(pelmo_add_platform_library target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# pelmo_install_deliverables(PROGRAMS <targets...> BESIDE_PROGRAMS <targets...> MODULES <targets...>)
# What `cmake --install` puts under the prefix: programs in bin, files that lie beside them
# (shared libraries under Windows file names) in bin too, modules in lib/pelmo/modules, where the
# module loader of an installation looks; each finds the platform libraries in lib. Targets that
# this configuration does not build are passed over.
function(pelmo_install_deliverables)
  cmake_parse_arguments(I "" "" "PROGRAMS;BESIDE_PROGRAMS;MODULES" ${ARGN})
  foreach(target IN LISTS I_PROGRAMS I_BESIDE_PROGRAMS)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
      install(TARGETS ${target} RUNTIME DESTINATION bin LIBRARY DESTINATION bin)
    endif()
  endforeach()
  foreach(target IN LISTS I_MODULES)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
      install(TARGETS ${target} LIBRARY DESTINATION lib/pelmo/modules)
    endif()
  endforeach()
endfunction()
