# Runs the regenerate command that the block scenario's NOTE names, as a user
# would paste it into a shell at the project root, in a scratch copy of the
# root whose reference file is out of date: with the printer absent, with a
# printer that fails after printing part of the text, and with the real
# printer. Only the last may change the file, and then to the printer's text.
#
# -D SUITE, PRINTER (the built printer), REFERENCE (the committed reference
# file), SCRATCH (a directory of this test's own); VESK_EXE in the environment.

foreach(variable SUITE PRINTER REFERENCE SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "regenerate_command_test: -D ${variable}=... is required")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
set(reference "${SCRATCH}/tests/fixtures/version_changelog_block_reference.txt")
set(old_text "<tav-version-changelog>an older block</tav-version-changelog>\n")
file(WRITE "${reference}" "${old_text}")

execute_process(COMMAND "${SUITE}" --exact block_reason_matches_reference_invariants --show-output
  WORKING_DIRECTORY "${SCRATCH}" OUTPUT_VARIABLE suite_out ERROR_VARIABLE suite_err RESULT_VARIABLE suite_rc)
string(REGEX MATCH "Regenerate via `([^`]*)`\\." note "${suite_out}${suite_err}")
if(NOT suite_rc EQUAL 0 OR NOT note)
  message(FATAL_ERROR "the suite (exit ${suite_rc}) named no regenerate command:\n${suite_out}${suite_err}")
endif()
set(command "${CMAKE_MATCH_1}")
message(STATUS "the NOTE's command: ${command}")

function(run_command label)
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY "${SCRATCH}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  file(READ "${reference}" now)
  set(now "${now}" PARENT_SCOPE)
  message(STATUS "${label}: exit ${rc}; ${err}")
endfunction()

function(expect_unchanged label)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${label}: the command succeeded")
  endif()
  if(NOT now STREQUAL old_text)
    message(FATAL_ERROR "${label}: the reference file changed to:\n${now}")
  endif()
endfunction()

# 1. No printer at build/bin (as after a sanitizer build only).
run_command("printer absent")
expect_unchanged("printer absent")

# 2. A printer that prints half a block and fails.
set(printer "${SCRATCH}/build/bin/print_canonical_block_reason_for_reference")
file(WRITE "${printer}" "#!/bin/sh\nprintf '<tav-version-changelog>half'\nexit 1\n")
file(CHMOD "${printer}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
run_command("printer fails")
expect_unchanged("printer fails")

# 3. The real printer: the file becomes the committed reference, and the
#    command shows the same text.
file(REMOVE "${printer}")
file(CREATE_LINK "${PRINTER}" "${printer}" SYMBOLIC)
run_command("real printer")
file(READ "${REFERENCE}" committed)
if(NOT rc EQUAL 0 OR NOT now STREQUAL committed OR NOT out STREQUAL committed)
  message(FATAL_ERROR "real printer: exit ${rc}; file:\n${now}\nshown:\n${out}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
