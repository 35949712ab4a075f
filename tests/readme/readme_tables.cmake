# The README's generated tables: written from the programs that know them,
# and checked against them. Each table sits between two marker lines,
#   <!-- begin generated NAME: ... -->  and  <!-- end generated NAME -->
# and everything between them belongs to this script.
#
#   coverage table          broken_tool_matrix --markdown
#   robustness rows table   broken_tool_matrix --robustness-markdown
#   robustness cases table  broken_tool_matrix --cases-markdown
#   bench table             vesk_bench, run from the project root
#
# The three matrix tables come from the matrix's own rows, the suites'
# registries and the robustness cases' summaries (in their marks), and are compared byte
# for byte. The bench's figures differ from run to run, so its table is
# held to what it measured instead: bench/measured_sources.sha256 lists a
# hash of every file it measured (below), the table records the hash of that
# list, and the table is stale once a listed file changes, appears or goes.
#
#   cmake -D MODE=check|write|write_bench -D SOURCE_DIR=<project root>
#         -D BINARY_DIR=<build dir> -D MATRIX=<broken_tool_matrix>
#         [-D BENCH=<vesk_bench>] -P readme_tables.cmake
#
# check: fails, naming each stale table and the command that refreshes it.
# write: rewrites the matrix tables, and the bench table only when it is
#        stale (the bench takes a minute idle, several under heavy load).
# write_bench: rewrites all three, measuring anew.

foreach(variable MODE SOURCE_DIR BINARY_DIR MATRIX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "readme_tables: -D ${variable}=... is required")
  endif()
endforeach()
if(NOT MODE MATCHES "^(check|write|write_bench)$")
  message(FATAL_ERROR "readme_tables: MODE is check, write or write_bench, not \"${MODE}\"")
endif()

set(readme "${SOURCE_DIR}/README.md")
set(manifest_file "${SOURCE_DIR}/bench/measured_sources.sha256")
set(work "${BINARY_DIR}/readme_tables")
file(MAKE_DIRECTORY "${work}")

# The command as the user types it at the project root.
file(RELATIVE_PATH build_dir "${SOURCE_DIR}" "${BINARY_DIR}")
if(build_dir MATCHES "^\\.\\./" OR build_dir STREQUAL "")
  set(build_dir "${BINARY_DIR}")
endif()
set(refresh "cmake --build ${build_dir} --target readme_tables")

# What the bench table measured: our vesk, and the bench's paths, their
# goals, the homes they run in, the limit programs with their build and the
# plain Python hook. The
# driver's timing and report code is left out: it changes how the figures are
# taken and shown, not what they are of.
function(measured_manifest out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/vesk/*")
  file(GLOB bench_files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/bench/*.c" "${SOURCE_DIR}/bench/*.py" "${SOURCE_DIR}/bench/limit_io.h"
       "${SOURCE_DIR}/bench/hook_paths.*" "${SOURCE_DIR}/bench/bench_home.*" "${SOURCE_DIR}/bench/perch_farm.*"
       "${SOURCE_DIR}/bench/CMakeLists.txt")
  list(APPEND files ${bench_files})
  list(SORT files COMPARE STRING)
  set(text "")
  foreach(file IN LISTS files)
    file(SHA256 "${SOURCE_DIR}/${file}" hash)
    string(APPEND text "${hash}  ${file}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The offsets of a table's text in `readme_text`: after its begin marker's
# line, up to its end marker. Sets <prefix>_start and <prefix>_length, or
# <prefix>_error.
function(find_region name prefix)
  set(begin "<!-- begin generated ${name}")
  set(end "<!-- end generated ${name} -->")
  string(FIND "${readme_text}" "${begin}" first)
  string(FIND "${readme_text}" "${begin}" last REVERSE)
  string(FIND "${readme_text}" "${end}" stop)
  string(FIND "${readme_text}" "${end}" stop_last REVERSE)
  if(first EQUAL -1 OR stop EQUAL -1)
    set(${prefix}_error "README.md lacks the marker lines `${begin}: ... -->` and `${end}` around its ${name}"
        PARENT_SCOPE)
    return()
  endif()
  if(NOT first EQUAL last OR NOT stop EQUAL stop_last)
    set(${prefix}_error "README.md has more than one `${begin}` or `${end}` line" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${readme_text}" ${first} -1 rest)
  string(FIND "${rest}" "-->\n" close)
  math(EXPR start "${first} + ${close} + 4")
  if(close EQUAL -1 OR stop LESS start)
    set(${prefix}_error "README.md's `${end}` line does not follow its `${begin}` line" PARENT_SCOPE)
    return()
  endif()
  math(EXPR length "${stop} - ${start}")
  set(${prefix}_start ${start} PARENT_SCOPE)
  set(${prefix}_length ${length} PARENT_SCOPE)
endfunction()

function(region_text name out)
  find_region("${name}" r)
  if(r_error)
    message(FATAL_ERROR "${r_error}")
  endif()
  string(SUBSTRING "${readme_text}" ${r_start} ${r_length} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Replaces a table's text in `readme_text`.
function(replace_region name text)
  find_region("${name}" r)
  if(r_error)
    message(FATAL_ERROR "${r_error}")
  endif()
  string(SUBSTRING "${readme_text}" 0 ${r_start} head)
  math(EXPR tail_start "${r_start} + ${r_length}")
  string(SUBSTRING "${readme_text}" ${tail_start} -1 tail)
  set(readme_text "${head}${text}${tail}" PARENT_SCOPE)
endfunction()

function(matrix_table option out)
  execute_process(COMMAND "${MATRIX}" ${option} RESULT_VARIABLE rc OUTPUT_VARIABLE table ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR table STREQUAL "")
    message(FATAL_ERROR "readme_tables: `broken_tool_matrix ${option}` failed (${rc}): ${err}")
  endif()
  set(${out} "\n${table}\n" PARENT_SCOPE)
endfunction()

# A unified diff of the committed table against the one printed now, at most
# a few thousand bytes of it.
function(table_diff name committed now out)
  string(REPLACE " " "_" stem "${name}")
  file(WRITE "${work}/${stem}.committed" "${committed}")
  file(WRITE "${work}/${stem}.now" "${now}")
  execute_process(COMMAND diff -u --label "README.md (committed)" --label "printed now"
                  "${work}/${stem}.committed" "${work}/${stem}.now" OUTPUT_VARIABLE diff)
  string(LENGTH "${diff}" size)
  if(size GREATER 4000)
    string(SUBSTRING "${diff}" 0 4000 diff)
    string(APPEND diff "\n[... diff cut at 4000 of ${size} bytes]\n")
  endif()
  set(${out} "${diff}" PARENT_SCOPE)
endfunction()

# The bench table's hash of the manifest it was written with.
function(recorded_fingerprint out)
  region_text("bench table" text)
  if(text MATCHES "<!-- measured sources: sha256 ([0-9a-f]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Why the bench table is stale, or empty when it is current.
function(bench_staleness manifest out)
  if(NOT EXISTS "${manifest_file}")
    set(${out} "bench/measured_sources.sha256, the list of what it measured, is missing" PARENT_SCOPE)
    return()
  endif()
  file(READ "${manifest_file}" committed)
  if(NOT committed STREQUAL manifest)
    set(changed "")
    set(gone "")
    set(added "")
    string(REGEX MATCHALL "[0-9a-f]+  [^\n]+" old_lines "${committed}")
    string(REGEX MATCHALL "[0-9a-f]+  [^\n]+" new_lines "${manifest}")
    set(old_paths "")
    foreach(line IN LISTS old_lines)
      string(REGEX REPLACE "^([0-9a-f]+)  (.*)$" "\\1;\\2" pair "${line}")
      list(GET pair 0 hash)
      list(GET pair 1 path)
      set("old_${path}" "${hash}")
      list(APPEND old_paths "${path}")
    endforeach()
    foreach(line IN LISTS new_lines)
      string(REGEX REPLACE "^([0-9a-f]+)  (.*)$" "\\1;\\2" pair "${line}")
      list(GET pair 0 hash)
      list(GET pair 1 path)
      if(NOT DEFINED "old_${path}")
        list(APPEND added "${path}")
      elseif(NOT "${old_${path}}" STREQUAL hash)
        list(APPEND changed "${path}")
      endif()
      set("new_${path}" "${hash}")
    endforeach()
    foreach(path IN LISTS old_paths)
      if(NOT DEFINED "new_${path}")
        list(APPEND gone "${path}")
      endif()
    endforeach()
    set(why "what it measured changed since it was measured:")
    foreach(kind changed added gone)
      if(${kind})
        list(JOIN ${kind} ", " names)
        string(APPEND why " ${kind} ${names};")
      endif()
    endforeach()
    string(REGEX REPLACE ";$" "" why "${why}")
    set(${out} "${why}" PARENT_SCOPE)
    return()
  endif()
  string(SHA256 fingerprint "${committed}")
  recorded_fingerprint(recorded)
  if(NOT recorded STREQUAL fingerprint)
    set(${out} "it was not written with bench/measured_sources.sha256 (it records sha256 \"${recorded}\", the list has ${fingerprint})"
        PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(bench_table manifest out)
  if(NOT BENCH OR NOT EXISTS "${BENCH}")
    message(FATAL_ERROR "readme_tables: the bench table must be measured anew, and this build has no vesk_bench "
                        "(VC_BUILD_BENCH is off); run `${refresh}` in the default build")
  endif()
  message(STATUS "readme_tables: measuring the bench table (about a minute idle, several under heavy load; keep the machine as idle as you can)")
  # Our own vesk, whatever the caller's environment points at.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VESK_EXE "${BENCH}"
                  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE report)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readme_tables: vesk_bench failed (${rc}); the README is unchanged")
  endif()
  # A figure that failed its check has no numbers; such a table is not one to
  # commit.
  string(FIND "${report}" "\nProblems:\n" problems)
  if(NOT problems EQUAL -1)
    string(SUBSTRING "${report}" ${problems} -1 listed)
    message(NOTICE "${listed}")
    message(FATAL_ERROR "readme_tables: vesk_bench reported problems (above); the README is unchanged")
  endif()
  # The README's section has a heading of its own.
  string(REGEX REPLACE "^## [^\n]*\n\n" "" report "${report}")
  string(SHA256 fingerprint "${manifest}")
  set(${out} "\n<!-- measured sources: sha256 ${fingerprint} of bench/measured_sources.sha256 -->\n\n${report}\n"
      PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${readme}")
  message(FATAL_ERROR "readme_tables: no README.md in ${SOURCE_DIR}")
endif()
file(READ "${readme}" readme_text)
measured_manifest(manifest)
set(matrix_tables "coverage table|--markdown" "robustness rows table|--robustness-markdown"
    "robustness cases table|--cases-markdown")

if(MODE STREQUAL "check")
  set(problems "")
  foreach(name_option IN LISTS matrix_tables)
    string(REPLACE "|" ";" pair "${name_option}")
    list(GET pair 0 name)
    list(GET pair 1 option)
    find_region("${name}" r)
    if(r_error)
      string(APPEND problems "- ${r_error}\n")
      continue()
    endif()
    region_text("${name}" committed)
    matrix_table(${option} now)
    if(NOT committed STREQUAL now)
      table_diff("${name}" "${committed}" "${now}" diff)
      string(APPEND problems "- the README's ${name} is not what `broken_tool_matrix ${option}` prints now:\n${diff}\n")
    endif()
  endforeach()
  find_region("bench table" r)
  if(r_error)
    string(APPEND problems "- ${r_error}\n")
  else()
    bench_staleness("${manifest}" why)
    if(why)
      string(APPEND problems "- the README's bench table is stale: ${why}. Refreshing it runs the bench (about a "
                             "minute idle, several under heavy load; on a machine as idle as you can get)\n")
    endif()
  endif()
  if(problems)
    # As it is: FATAL_ERROR would reflow the diffs.
    message(NOTICE "README.md's generated tables are stale:\n${problems}\nRefresh them from the project root "
                   "with:\n  ${refresh}\nand commit README.md (and bench/measured_sources.sha256).")
    message(FATAL_ERROR "README.md's generated tables are stale (above: which, and how to refresh them)")
  endif()
  message(STATUS "README.md's generated tables are current")
  return()
endif()

set(before "${readme_text}")
foreach(name_option IN LISTS matrix_tables)
  string(REPLACE "|" ";" pair "${name_option}")
  list(GET pair 0 name)
  list(GET pair 1 option)
  matrix_table(${option} now)
  replace_region("${name}" "${now}")
endforeach()
region_text("bench table" ignored)  # fails before the bench runs when the markers are missing
bench_staleness("${manifest}" why)
if(MODE STREQUAL "write_bench" OR why)
  if(why)
    message(STATUS "readme_tables: the bench table is stale: ${why}")
  endif()
  bench_table("${manifest}" table)
  replace_region("bench table" "${table}")
  file(WRITE "${manifest_file}.tmp" "${manifest}")
  file(RENAME "${manifest_file}.tmp" "${manifest_file}")
else()
  message(STATUS "readme_tables: the bench table is current (nothing it measured changed); "
                 "`cmake --build ${build_dir} --target readme_bench` measures it anew")
endif()
if(readme_text STREQUAL before)
  message(STATUS "readme_tables: README.md unchanged")
else()
  file(WRITE "${readme}.tmp" "${readme_text}")
  file(RENAME "${readme}.tmp" "${readme}")
  message(STATUS "readme_tables: README.md rewritten; review and commit it")
endif()
