# Runs a whole suite against our vesk with TMPDIR a symbolic link to a
# directory, so that every scenario's home is reached through a link.
# -D SUITE=<version_changelog> -D VESK=<vesk> -D WORK=<scratch dir> -D SOURCE_DIR=<project root>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/real")
file(CREATE_LINK "${WORK}/real" "${WORK}/link" SYMBOLIC)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${WORK}/link" "VESK_EXE=${VESK}" "VESK_ROBUSTNESS_MEMORY=" "${SUITE}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(GLOB left "${WORK}/real/*")
file(REMOVE_RECURSE "${WORK}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the suite through a linked TMPDIR failed (${status}):\n${out}\n${err}")
endif()
if(left)
  message(FATAL_ERROR "left behind in the temporary directory: ${left}")
endif()
