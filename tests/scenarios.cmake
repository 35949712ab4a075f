# The suite under CTest: one test that runs all sixteen scenarios in one
# process, and each scenario as its own test, so `ctest -j` runs them as
# separate processes. Both run from the project root (the block scenario reads
# its reference file relative to the working directory) against our vesk.

set(vc_suite_env "VESK_EXE=$<TARGET_FILE:vesk>")

add_test(NAME version_changelog COMMAND version_changelog WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(version_changelog PROPERTIES ENVIRONMENT "${vc_suite_env}")

# Per-scenario tests, discovered from `version_changelog --list` whenever the
# suite is rebuilt, the way gtest_discover_tests does it. A POST_BUILD step
# would have to live beside the suite's target, so a target of this directory
# that depends on the suite's executable runs the discovery instead.
set(vc_scenario_tests_file ${CMAKE_CURRENT_BINARY_DIR}/version_changelog_scenarios_tests.cmake)
set(vc_scenario_include_file ${CMAKE_CURRENT_BINARY_DIR}/version_changelog_scenarios_include.cmake)

add_custom_command(
  OUTPUT ${vc_scenario_tests_file}
  COMMAND ${CMAKE_COMMAND}
          -D "SUITE_EXECUTABLE=$<TARGET_FILE:version_changelog>"
          -D "WORKING_DIR=${PROJECT_SOURCE_DIR}"
          -D "SUITE_ENVIRONMENT=${vc_suite_env}"
          -D "CTEST_FILE=${vc_scenario_tests_file}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/scenarios_discover.cmake
  DEPENDS version_changelog ${CMAKE_CURRENT_SOURCE_DIR}/scenarios_discover.cmake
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
