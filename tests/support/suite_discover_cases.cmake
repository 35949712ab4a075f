# Build-time discovery of a suite's cases (cmake -P). Asks the suite for its
# registered names and writes one CTest test per name, `<prefix>.<name>`,
# each running `<suite> --exact <name>` (a table case's rows instead of it).
#
# Inputs (-D): SUITE_EXECUTABLE, TEST_PREFIX, WORKING_DIR, SUITE_ENVIRONMENT,
# CTEST_FILE, and SUITE_LABEL (optional: a CTest label for every test written).

cmake_policy(VERSION 3.25)  # if(IN_LIST)

execute_process(
  # Every case, whatever sharding variables the build runs with.
  COMMAND "${SUITE_EXECUTABLE}" --list --shard 0/1
  WORKING_DIRECTORY "${WORKING_DIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_error
  RESULT_VARIABLE listing_status
  TIMEOUT 60)
if(NOT listing_status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "`${SUITE_EXECUTABLE} --list` failed (${listing_status}):\n${listing_error}")
endif()

set(labels "")
if(SUITE_LABEL)
  set(labels " LABELS [==[${SUITE_LABEL}]==]")
endif()

set(script "")
set(count 0)
string(REPLACE "\n" ";" lines "${listing}")
# A table case's rows, `<case>/<label>`, are tests of their own; the case's
# verdict is theirs, so it gets no test that would run them all again.
set(tables "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z0-9_]+)/.")
    list(APPEND tables "${CMAKE_MATCH_1}")
  endif()
endforeach()
foreach(line IN LISTS lines)
  # A registered name: lower case, digits and underscores, nothing else; or
  # such a name, a slash and a row's label.
  if(NOT line MATCHES "^[a-z0-9_]+(/.+)?$" OR line IN_LIST tables)
    continue()
  endif()
  set(test_name "${TEST_PREFIX}.${line}")
  string(APPEND script
    "add_test([==[${test_name}]==] [==[${SUITE_EXECUTABLE}]==] --exact [==[${line}]==])\n"
    "set_tests_properties([==[${test_name}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " ENVIRONMENT [==[${SUITE_ENVIRONMENT}]==]${labels})\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "`${SUITE_EXECUTABLE} --list` named no scenario")
endif()

file(WRITE "${CTEST_FILE}" "${script}")
