# Script mode, run after a GoogleTest binary is linked: lists its test suites and writes CTEST_FILE
# with GROUPS CTest tests, each running its share of the suites in one process. A process per case,
# or even per suite, costs the binary's start for each (over a second under the sanitizers, most of
# CI's test time); a few groups keep that small and still fill every core. A suite's group follows
# from a hash of its name alone, so that adding a suite never moves the others.
#   cmake -D TEST_BINARY=... -D LABEL=... -D GROUPS=... -D CTEST_FILE=... -P gtest_suites.cmake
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

math(EXPR last_group "${GROUPS} - 1")
foreach(group RANGE ${last_group})
  set(filter_${group})
endforeach()
foreach(suite IN LISTS suites)
  string(MD5 hash "${suite}")
  string(SUBSTRING "${hash}" 0 6 prefix)
  math(EXPR group "0x${prefix} % ${GROUPS}")
  string(APPEND filter_${group} ":${suite}.*")
endforeach()

get_filename_component(binary_name "${TEST_BINARY}" NAME)
set(content "# Written by gtest_suites.cmake from ${TEST_BINARY} --gtest_list_tests\n")
foreach(group RANGE ${last_group})
  if(NOT filter_${group})
    continue()
  endif()
  string(SUBSTRING "${filter_${group}}" 1 -1 filter)
  set(test "${binary_name}_suites_${group}")
  string(APPEND content "add_test([=[${test}]=] [=[${TEST_BINARY}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES LABELS ${LABEL})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
