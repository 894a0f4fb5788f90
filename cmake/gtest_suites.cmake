# Script mode, run after a GoogleTest binary is linked: lists its test suites and writes CTEST_FILE
# with one CTest test per suite, which runs the suite's cases in one process. A process per case
# costs the binary's start (large, and slow under the sanitizers) for every case; a suite keeps its
# cases together, and one that needs a fresh process gets it.
#   cmake -D TEST_BINARY=... -D LABEL=... -D CTEST_FILE=... -P gtest_suites.cmake
execute_process(COMMAND "${TEST_BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_BINARY} --gtest_list_tests failed (${result}):\n${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot, perhaps followed by "  # TypeParam".
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

set(content "# Written by gtest_suites.cmake from ${TEST_BINARY} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  string(APPEND content "add_test([=[${suite}]=] [=[${TEST_BINARY}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES LABELS ${LABEL})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
