# readme_tables.cmake on a scratch project of its own: a README with the
# four marker pairs, a vesk/ and a bench/ of one file each, and a stand-in
# bench that prints a fixed report (and leaves a mark each time it runs).
# The write fills the tables; the check then passes, and fails, naming the
# table, what changed and the refresh command, after each spoiling step.
#
# -D SCRIPT (readme_tables.cmake), MATRIX (broken_tool_matrix), SCRATCH.

foreach(variable SCRIPT MATRIX SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "readme_tables_check_test: -D ${variable}=... is required")
  endif()
endforeach()

set(root "${SCRATCH}/project")
set(build "${root}/build")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${root}/vesk" "${root}/bench" "${build}")
file(WRITE "${root}/vesk/main.cpp" "int main() { return 0; }\n")
file(WRITE "${root}/bench/quiet_limit.c" "int main(void) { return 0; }\n")
file(WRITE "${root}/bench/report.cpp" "// driver code, not measured\n")
set(readme_start "# scratch\n\nprose before\n\n")
foreach(name "coverage table" "robustness rows table" "robustness cases table" "bench table")
  string(APPEND readme_start "<!-- begin generated ${name}: refresh with `cmake --build build --target readme_tables` -->\n"
                             "<!-- end generated ${name} -->\n\nprose after the ${name}\n\n")
endforeach()
file(WRITE "${root}/README.md" "${readme_start}")

set(runs "${SCRATCH}/bench_runs")
set(bench "${SCRATCH}/fake_bench")
file(WRITE "${bench}" "#!/bin/sh\necho run >> '${runs}'\nprintf '## vesk benchmark\\n\\n| figure | median ms |\\n|---|---:|\\n| quiet | 0.5 |\\n'\n")
file(CHMOD "${bench}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(bench_runs out)
  set(count 0)
  if(EXISTS "${runs}")
    file(STRINGS "${runs}" lines)
    list(LENGTH lines count)
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(run_script mode)
  execute_process(COMMAND ${CMAKE_COMMAND} -D MODE=${mode} -D SOURCE_DIR=${root} -D BINARY_DIR=${build}
                          -D MATRIX=${MATRIX} -D BENCH=${bench} -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_current label)
  run_script(check)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${label}: the check failed a current README:\n${out}")
  endif()
endfunction()

# The check must fail and its message hold every piece given.
function(expect_stale label)
  run_script(check)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${label}: the check passed a stale README:\n${out}")
  endif()
  foreach(piece IN LISTS ARGN ITEMS "cmake --build build --target readme_tables")
    string(FIND "${out}" "${piece}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${label}: the check's message lacks \"${piece}\":\n${out}")
    endif()
  endforeach()
  message(STATUS "${label}: stale, as it should be")
endfunction()

# Nothing written yet: every table is stale, and the bench table says why.
expect_stale("empty tables" "coverage table" "robustness rows table" "robustness cases table" "measured_sources.sha256")

# The write fills all four, measures once, keeps the prose and leaves a
# README the check passes; a second write measures nothing.
run_script(write)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "write failed:\n${out}")
endif()
file(READ "${root}/README.md" written)
execute_process(COMMAND "${MATRIX}" --markdown OUTPUT_VARIABLE coverage)
foreach(piece "prose after the bench table" "${coverage}" "| quiet | 0.5 |")
  string(FIND "${written}" "${piece}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the written README lacks \"${piece}\":\n${written}")
  endif()
endforeach()
string(FIND "${written}" "## vesk benchmark" heading)
if(NOT heading EQUAL -1)
  message(FATAL_ERROR "the bench's own heading went into the README:\n${written}")
endif()
expect_current("after the write")
run_script(write)
bench_runs(count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "a second write ran the bench again (${count} runs in all, exit ${rc}):\n${out}")
endif()

# A row of the coverage table edited by hand: the diff shows it.
string(REPLACE "| `stdout_on_mismatch` |" "| `stdout_on_mismatch_edited` |" spoiled "${written}")
file(WRITE "${root}/README.md" "${spoiled}")
expect_stale("coverage row edited" "coverage table" "stdout_on_mismatch_edited")
file(WRITE "${root}/README.md" "${written}")

# A marker line gone.
string(REPLACE "<!-- end generated robustness rows table -->" "" spoiled "${written}")
file(WRITE "${root}/README.md" "${spoiled}")
expect_stale("end marker gone" "<!-- end generated robustness rows table -->")
file(WRITE "${root}/README.md" "${written}")

# A measured file changed, one added, one gone; driver code is not measured.
file(WRITE "${root}/bench/report.cpp" "// driver code, changed\n")
expect_current("driver code changed")
file(APPEND "${root}/vesk/main.cpp" "// changed\n")
file(WRITE "${root}/bench/mismatch_limit.c" "int main(void) { return 0; }\n")
file(REMOVE "${root}/bench/quiet_limit.c")
expect_stale("measured files changed" "bench table"
             "changed vesk/main.cpp" "added bench/mismatch_limit.c" "gone bench/quiet_limit.c")

# The write measures anew, and the list follows the files.
run_script(write)
bench_runs(count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 2)
  message(FATAL_ERROR "the write after a change did not measure once more (${count} runs in all, exit ${rc}):\n${out}")
endif()
expect_current("after measuring anew")

# The list brought up to date by hand, the table left as it was.
file(READ "${root}/README.md" written)
string(REGEX REPLACE "measured sources: sha256 [0-9a-f]+" "measured sources: sha256 0123" spoiled "${written}")
file(WRITE "${root}/README.md" "${spoiled}")
expect_stale("table not from the list" "bench table" "not written with bench/measured_sources.sha256")

# A bench whose figure failed its check: the write keeps the README as it was.
file(WRITE "${root}/README.md" "${written}")
file(APPEND "${root}/vesk/main.cpp" "// changed again\n")
set(bench "${SCRATCH}/failing_bench")
file(WRITE "${bench}" "#!/bin/sh\nprintf '## vesk benchmark\\n\\nProblems:\\n\\n- quiet: the equal sentinel changed\\n'\n")
file(CHMOD "${bench}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
run_script(write)
file(READ "${root}/README.md" after)
string(FIND "${out}" "the equal sentinel changed" shown)
if(rc EQUAL 0 OR NOT after STREQUAL written OR shown EQUAL -1)
  message(FATAL_ERROR "a bench that reported problems (exit ${rc}) changed the README or hid them:\n${out}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
