# A suite executable under CTest: one test that runs all its cases in one
# process, and each case as its own test, so `ctest -j` runs them as separate
# processes. Both run from the project root (the block scenario reads its
# reference file relative to the working directory) against our vesk, or
# against the tool named by VESK_UNDER_TEST. Both carry the label
# `vesk_under_test`, so `ctest -L vesk_under_test` runs exactly the suites'
# tests against that tool.

set(VESK_UNDER_TEST "" CACHE FILEPATH
  "The vesk the suite's CTest tests run against; empty: the vesk this project builds")
# The generated case's memory of failures is off in every suite run of the
# tests, so that they leave the user's cache as it was.
set(vc_no_memory "VESK_ROBUSTNESS_MEMORY=")
if(VESK_UNDER_TEST)
  if(NOT EXISTS "${VESK_UNDER_TEST}" OR IS_DIRECTORY "${VESK_UNDER_TEST}")
    message(WARNING "VESK_UNDER_TEST=${VESK_UNDER_TEST} is not a file; every scenario will fail until it is")
  endif()
  message(STATUS "The suite's CTest tests run against ${VESK_UNDER_TEST}")
  set(vc_suite_env "VESK_EXE=${VESK_UNDER_TEST}" ${vc_no_memory})
else()
  set(vc_suite_env "VESK_EXE=$<TARGET_FILE:vesk>" ${vc_no_memory})
endif()
# What the suite prints about the reference file is checked against our vesk
# alone: another tool's block may differ from it.
set(vc_own_vesk_env "VESK_EXE=$<TARGET_FILE:vesk>")
set(vc_suite_label vesk_under_test)
set(vc_discover_cases_script ${CMAKE_CURRENT_LIST_DIR}/suite_discover_cases.cmake)

# The tests of the suite executable `suite`, each `<suite>.<case>` for a
# case. The whole run also leaves the suite's own JUnit report in the build
# directory, as <suite>.junit.xml.
#
# The per-case tests are discovered from `<suite> --list` whenever the suite
# is rebuilt, the way gtest_discover_tests does it. A POST_BUILD step would
# have to live beside the suite's target, so a target of this directory that
# depends on the suite's executable runs the discovery instead.
function(vc_add_suite_tests suite)
  add_test(NAME ${suite}
    COMMAND ${suite} --junit ${CMAKE_BINARY_DIR}/${suite}.junit.xml
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${suite} PROPERTIES ENVIRONMENT "${vc_suite_env}" LABELS ${vc_suite_label})

  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${suite}_cases_tests.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${suite}_cases_include.cmake)
  # Make does not rerun a command whose line changed, so a changed
  # VESK_UNDER_TEST reaches the discovered tests through this file, which is
  # rewritten only when its text changes.
  set(env_stamp ${CMAKE_CURRENT_BINARY_DIR}/${suite}_cases_env.txt)
  file(CONFIGURE OUTPUT ${env_stamp} CONTENT "${vc_suite_env}\n")

  add_custom_command(
    OUTPUT ${tests_file}
    COMMAND ${CMAKE_COMMAND}
            -D "SUITE_EXECUTABLE=$<TARGET_FILE:${suite}>"
            -D "TEST_PREFIX=${suite}"
            -D "WORKING_DIR=${PROJECT_SOURCE_DIR}"
            -D "SUITE_ENVIRONMENT=${vc_suite_env}"
            -D "SUITE_LABEL=${vc_suite_label}"
            -D "CTEST_FILE=${tests_file}"
            -P ${vc_discover_cases_script}
    DEPENDS ${suite} ${vc_discover_cases_script} ${env_stamp}
    COMMENT "Discovering the cases of ${suite}"
    VERBATIM)
  add_custom_target(${suite}_discover_cases ALL DEPENDS ${tests_file})

  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${suite}_cases_NOT_BUILT ${suite}_cases_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
