# Our own vesk: unit tests of its core and black-box tests of the binary.
vc_unit_tests(vesk_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_test_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_atomic_file_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_semver_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_changelog_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_json_members_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_session_match_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_perch_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_perch_scan_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_block_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_hook_idle_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_version_remind_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_command_line_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_robustness_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vesk_links_test.cpp
)
target_link_libraries(vesk_tests PRIVATE vesk_core vc_fixtures SQLite::SQLite3)
add_dependencies(vesk_tests vesk)

# The sixteen scenarios with every home reached through a symbolic link.
add_test(NAME vesk_suite_through_linked_tmpdir
  COMMAND ${CMAKE_COMMAND}
          -D "SUITE=$<TARGET_FILE:version_changelog>"
          -D "VESK=$<TARGET_FILE:vesk>"
          -D "WORK=${CMAKE_CURRENT_BINARY_DIR}/linked_tmpdir"
          -D "SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/vesk_linked_tmpdir.cmake)
