# The robustness suite under CTest, whole and one test per case (see
# suite_discovery.cmake). The whole run shows the output of passing cases
# too, so its log holds the killed-runs case's figures (the seed, how often
# a kill made the next turn repeat the notice): `ctest -V -R '^version_changelog_robustness$'`.
vc_add_suite_tests(version_changelog_robustness --show-output)
