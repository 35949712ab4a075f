# The whole suite run against hostile tools: floods of output, survivors,
# interrupts, terminal control characters.
vc_unit_tests(hostile_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/hostile_suite_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/suite_process.cpp
)
target_link_libraries(hostile_tests PRIVATE vc_suite vc_tool)
add_dependencies(hostile_tests version_changelog version_changelog_robustness)
