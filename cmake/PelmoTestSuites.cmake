# Run by CTest before the tests: lists the suites of one GoogleTest program and writes the CTest
# file that runs each suite in one process ("<prefix><Suite>", filter "<Suite>.*"). Starting a
# sanitized test program costs more than most of its tests, so a process per test would spend
# most of CI starting programs. Expects PELMO_EXE, PELMO_LIST, PELMO_PREFIX, PELMO_WORKDIR and
# PELMO_ENV (a list of "NAME=value": the module path, and no X display, so that the tests run
# headless wherever CTest is started; the live display's tests start X servers of their own).
execute_process(COMMAND "${PELMO_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${PELMO_WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PELMO_EXE} --gtest_list_tests failed (${rc}): ${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite line is the suite's name and a dot, possibly followed by a type comment; test lines
  # are indented.
  if(line MATCHES "^([^ ]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${PELMO_PREFIX}${suite}]==] [==[${PELMO_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PELMO_PREFIX}${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${PELMO_WORKDIR}]==]"
      " ENVIRONMENT [==[${PELMO_ENV}]==])\n")
  endif()
endforeach()
file(WRITE "${PELMO_LIST}" "${content}")
