# The robustness suite under CTest, whole and one test per case (see
# suite_discovery.cmake).
vc_add_suite_tests(version_changelog_robustness)

# The robustness suite's own helpers.
vc_unit_tests(robustness_tests ${CMAKE_CURRENT_SOURCE_DIR}/robustness_helpers_test.cpp)
target_link_libraries(robustness_tests PRIVATE vc_robustness)
