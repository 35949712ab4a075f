# The suite against small broken tools it writes itself: the run records of a
# failed case, the JUnit report's positions, and the replay scripts.
vc_unit_tests(failure_report_tests ${CMAKE_CURRENT_SOURCE_DIR}/failure_report_test.cpp)
target_link_libraries(failure_report_tests PRIVATE vc_tool vc_suite)
add_dependencies(failure_report_tests version_changelog vesk)
