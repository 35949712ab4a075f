vc_unit_tests(fixtures_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/file_io_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/perch_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sentinel_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/changelog_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/spool_test.cpp
)
target_link_libraries(fixtures_tests PRIVATE vc_fixtures vc_tool SQLite::SQLite3)
