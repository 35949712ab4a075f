# The robustness suite under CTest, whole and one test per case (see
# suite_discovery.cmake).
vc_add_suite_tests(version_changelog_robustness)
