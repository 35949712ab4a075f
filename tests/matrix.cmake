# The broken-tool matrix: the suites run against each broken tool of
# tests/broken_tools/ (shell wrappers around our vesk, or its test build
# vesk_faulty), each run held both ways against its row in
# tests/matrix/broken_tool_table.cpp (the sixteen) or
# tests/matrix/robustness_tool_table.cpp (the robustness suite). The
# wrappers use the sqlite3 shell to look into and change spools.
find_program(VC_SQLITE3_SHELL sqlite3 REQUIRED)

# vesk_faulty: our vesk built once more from the same sources, with the
# fault switch of vesk/fault_switch.h compiled in, for the faults that only
# the tool's inside can have. A test build only: vesk itself never has it.
get_target_property(vc_vesk_sources vesk_core SOURCES)
get_target_property(vc_vesk_dir vesk_core SOURCE_DIR)
get_target_property(vc_vesk_main_sources vesk SOURCES)
list(APPEND vc_vesk_sources ${vc_vesk_main_sources})
list(TRANSFORM vc_vesk_sources PREPEND ${vc_vesk_dir}/ REGEX "^[^/]")
add_executable(vesk_faulty ${vc_vesk_sources})
target_include_directories(vesk_faulty PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(vesk_faulty PRIVATE VESK_FAULT_SWITCH VESK_VERSION="${PROJECT_VERSION}")
target_link_libraries(vesk_faulty PRIVATE SQLite::SQLite3 nlohmann_json::nlohmann_json CLI11::CLI11
                      Threads::Threads vc_warnings)

add_library(vc_matrix STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/broken_tool_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/robustness_tool_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/coverage_markdown.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/row_run.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/row_verdict.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/matrix/suite_report.cpp)
target_link_libraries(vc_matrix PUBLIC vc_tool vc_suite PRIVATE vc_warnings)

add_executable(broken_tool_matrix ${CMAKE_CURRENT_SOURCE_DIR}/matrix/main.cpp)
target_link_libraries(broken_tool_matrix PRIVATE vc_matrix CLI11::CLI11 vc_warnings)

# Four rows at once; each row is a whole suite run of its own (a row of the
# robustness suite: the sixteen, then its cases).
add_test(NAME broken_tool_matrix
  COMMAND broken_tool_matrix --jobs 4
          --suite $<TARGET_FILE:version_changelog>
          --robustness-suite $<TARGET_FILE:version_changelog_robustness>
          --vesk $<TARGET_FILE:vesk>
          --faulty-vesk $<TARGET_FILE:vesk_faulty>
          --tools ${CMAKE_CURRENT_SOURCE_DIR}/broken_tools
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(broken_tool_matrix PROPERTIES PROCESSORS 4 TIMEOUT 600)

vc_unit_tests(matrix_tests ${CMAKE_CURRENT_SOURCE_DIR}/matrix_verdict_test.cpp)
target_link_libraries(matrix_tests PRIVATE vc_matrix)
