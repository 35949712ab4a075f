vc_unit_tests(tool_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/decode_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/directory_listing_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tool_output_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tool_command_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stream_capture_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/run_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/run_record_test.cpp
)
target_link_libraries(tool_tests PRIVATE vc_tool)
