vc_unit_tests(suite_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/quote_test.cpp
)
target_link_libraries(suite_tests PRIVATE vc_suite)
