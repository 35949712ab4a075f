# The suite under CTest: one test that runs all sixteen scenarios in one
# process, and each scenario as its own test, so `ctest -j` runs them as
# separate processes. Both run from the project root (the block scenario reads
# its reference file relative to the working directory) against our vesk, or
# against the tool named by VESK_UNDER_TEST. Both carry the label
# `vesk_under_test`, so `ctest -L vesk_under_test` runs exactly them.

set(VESK_UNDER_TEST "" CACHE FILEPATH
  "The vesk the suite's CTest tests run against; empty: the vesk this project builds")
if(VESK_UNDER_TEST)
  if(NOT EXISTS "${VESK_UNDER_TEST}" OR IS_DIRECTORY "${VESK_UNDER_TEST}")
    message(WARNING "VESK_UNDER_TEST=${VESK_UNDER_TEST} is not a file; every scenario will fail until it is")
  endif()
  message(STATUS "The suite's CTest tests run against ${VESK_UNDER_TEST}")
  set(vc_suite_env "VESK_EXE=${VESK_UNDER_TEST}")
else()
  set(vc_suite_env "VESK_EXE=$<TARGET_FILE:vesk>")
endif()
# What the suite prints about the reference file is checked against our vesk
# alone: another tool's block may differ from it.
set(vc_own_vesk_env "VESK_EXE=$<TARGET_FILE:vesk>")
set(vc_suite_label vesk_under_test)

# The whole-suite test also leaves the suite's own JUnit report in the build
# directory.
add_test(NAME version_changelog
  COMMAND version_changelog --junit ${CMAKE_BINARY_DIR}/version_changelog.junit.xml
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(version_changelog PROPERTIES ENVIRONMENT "${vc_suite_env}" LABELS ${vc_suite_label})

# Per-scenario tests, discovered from `version_changelog --list` whenever the
# suite is rebuilt, the way gtest_discover_tests does it. A POST_BUILD step
# would have to live beside the suite's target, so a target of this directory
# that depends on the suite's executable runs the discovery instead.
set(vc_scenario_tests_file ${CMAKE_CURRENT_BINARY_DIR}/version_changelog_scenarios_tests.cmake)
set(vc_scenario_include_file ${CMAKE_CURRENT_BINARY_DIR}/version_changelog_scenarios_include.cmake)

# Make does not rerun a command whose line changed, so a changed
# VESK_UNDER_TEST reaches the discovered tests through this file, which is
# rewritten only when its text changes.
set(vc_suite_env_stamp ${CMAKE_CURRENT_BINARY_DIR}/version_changelog_scenarios_env.txt)
file(CONFIGURE OUTPUT ${vc_suite_env_stamp} CONTENT "${vc_suite_env}\n")

add_custom_command(
  OUTPUT ${vc_scenario_tests_file}
  COMMAND ${CMAKE_COMMAND}
          -D "SUITE_EXECUTABLE=$<TARGET_FILE:version_changelog>"
          -D "WORKING_DIR=${PROJECT_SOURCE_DIR}"
          -D "SUITE_ENVIRONMENT=${vc_suite_env}"
          -D "SUITE_LABEL=${vc_suite_label}"
          -D "CTEST_FILE=${vc_scenario_tests_file}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/scenarios_discover.cmake
  DEPENDS version_changelog ${CMAKE_CURRENT_SOURCE_DIR}/scenarios_discover.cmake ${vc_suite_env_stamp}
  COMMENT "Discovering the suite's scenarios"
  VERBATIM)
add_custom_target(version_changelog_discover_scenarios ALL DEPENDS ${vc_scenario_tests_file})

file(WRITE ${vc_scenario_include_file}
  "if(EXISTS \"${vc_scenario_tests_file}\")\n"
  "  include(\"${vc_scenario_tests_file}\")\n"
  "else()\n"
  "  add_test(version_changelog_scenarios_NOT_BUILT version_changelog_scenarios_NOT_BUILT)\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${vc_scenario_include_file})

# The reference comparison only ever writes a NOTE and passes. Shown with
# --show-output: none against our vesk from the project root; "missing" from
# a directory without the reference file; "differs" from one whose copy of it
# was changed.
set(vc_block_case --exact block_reason_matches_reference_invariants --show-output)
set(vc_regenerate "Regenerate via `build/bin/print_canonical_block_reason_for_reference --write tests/fixtures/version_changelog_block_reference\\.txt`\\.")
set(vc_reference_note "NOTE: reference file at tests/fixtures/version_changelog_block_reference\\.txt")

add_test(NAME version_changelog.reference_note_absent COMMAND version_changelog ${vc_block_case}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(version_changelog.reference_note_absent PROPERTIES ENVIRONMENT "${vc_own_vesk_env}"
  FAIL_REGULAR_EXPRESSION "NOTE:")

set(vc_no_reference_dir ${CMAKE_CURRENT_BINARY_DIR}/reference_missing)
file(MAKE_DIRECTORY ${vc_no_reference_dir})
add_test(NAME version_changelog.reference_note_missing COMMAND version_changelog ${vc_block_case}
  WORKING_DIRECTORY ${vc_no_reference_dir})
set_tests_properties(version_changelog.reference_note_missing PROPERTIES ENVIRONMENT "${vc_own_vesk_env}"
  PASS_REGULAR_EXPRESSION "${vc_reference_note} missing\\. ${vc_regenerate}\n.*test result: ok\\. 1 passed")

set(vc_differing_reference_dir ${CMAKE_CURRENT_BINARY_DIR}/reference_differs)
file(WRITE ${vc_differing_reference_dir}/tests/fixtures/version_changelog_block_reference.txt
  "<tav-version-changelog>an older block</tav-version-changelog>\n")
add_test(NAME version_changelog.reference_note_differs COMMAND version_changelog ${vc_block_case}
  WORKING_DIRECTORY ${vc_differing_reference_dir})
set_tests_properties(version_changelog.reference_note_differs PROPERTIES ENVIRONMENT "${vc_own_vesk_env}"
  PASS_REGULAR_EXPRESSION "${vc_reference_note} differs from live output\\. ${vc_regenerate}\n.*test result: ok\\. 1 passed")

# The NOTE's regenerate command, run in a scratch copy of the root: a printer
# that is absent or fails leaves the reference file byte-identical.
add_test(NAME version_changelog.regenerate_command
  COMMAND ${CMAKE_COMMAND}
          -D "SUITE=$<TARGET_FILE:version_changelog>"
          -D "PRINTER=$<TARGET_FILE:print_canonical_block_reason_for_reference>"
          -D "REFERENCE=${PROJECT_SOURCE_DIR}/tests/fixtures/version_changelog_block_reference.txt"
          -D "SCRATCH=${CMAKE_CURRENT_BINARY_DIR}/regenerate_command"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/regenerate_command_test.cmake)
set_tests_properties(version_changelog.regenerate_command PROPERTIES ENVIRONMENT "${vc_own_vesk_env}")
