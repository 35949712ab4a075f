# The JUnit report is checked with a real XML parser.
find_package(EXPAT REQUIRED)

vc_unit_tests(suite_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/quote_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quote_bytes_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/check_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/env_lock_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/env_guard_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/home_dir_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/plain_user.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/replay_log_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xml_escape_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/terminal_text_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/harness_test.cpp
)
target_link_libraries(suite_tests PRIVATE vc_suite EXPAT::EXPAT)
