# The sixteen scenarios under CTest, whole and one test per scenario (see
# suite_discovery.cmake), then what the suite says about the reference file.

vc_add_suite_tests(version_changelog)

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
