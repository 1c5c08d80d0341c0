# cmake -DNM=<nm> -DLIBRARY=<file> -DFORBIDDEN=<text> -P check_symbols.cmake
# Fails when any symbol of the library, demangled, contains FORBIDDEN: both its dynamic symbol
# table and its full one, so that neither exported nor hidden copies of foreign code slip in.
foreach(table "-DC" "-C")
  execute_process(COMMAND ${NM} ${table} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 AND NOT table STREQUAL "-C")
    message(FATAL_ERROR "${NM} ${table} ${LIBRARY} failed: ${status}")
  endif()
  string(REGEX MATCH "[^\n]*${FORBIDDEN}[^\n]*" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${LIBRARY} holds symbols with '${FORBIDDEN}' (nm ${table}), such as:\n  ${found}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: no symbol with '${FORBIDDEN}'")
