# Installs the suites into a fresh root and runs both, as a maintainer of
# another vesk would: the installed programs, the installed vesk (no
# VESK_EXE) and the installed reference, from a directory without sources.
#
#   cmake -D MODE=install|deb -D BINARY_DIR=<build dir> -D SCRATCH=<fresh dir> -P installed_suites_test.cmake
#
# install: `cmake --install` of the build into SCRATCH/root/usr.
# deb:     the Debian package made by cpack from the same rules, unpacked
#          with `dpkg -x` into SCRATCH/root.

foreach(variable MODE BINARY_DIR SCRATCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "installed_suites_test: -D ${variable}=... is required")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY "${SCRATCH}/elsewhere")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
set(root "${SCRATCH}/root")
file(MAKE_DIRECTORY "${root}" "${SCRATCH}/elsewhere")

if(MODE STREQUAL "install")
  run("cmake --install" ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${root}/usr")
elseif(MODE STREQUAL "deb")
  run("cpack -G DEB" ${CMAKE_CPACK_COMMAND} -G DEB --config "${BINARY_DIR}/CPackConfig.cmake" -B "${SCRATCH}/package")
  file(GLOB packages "${SCRATCH}/package/*.deb")
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages, not one: ${packages}")
  endif()
  run("dpkg-deb --field" dpkg-deb --field ${packages} Depends)
  # The suites link ICU and SQLite dynamically; a package that does not
  # depend on them would install and then fail to start.
  if(NOT out MATCHES "libicu" OR NOT out MATCHES "libsqlite3")
    message(FATAL_ERROR "the package's Depends lacks ICU or SQLite: ${out}")
  endif()
  run("dpkg -x" dpkg -x ${packages} "${root}")
else()
  message(FATAL_ERROR "installed_suites_test: MODE is install or deb, not \"${MODE}\"")
endif()

# Whatever the caller's environment names, the installed vesk. Every case
# runs, the generated one over 20 homes instead of 500: what is tested here
# is the installed layout, which the in-tree runs do not see, not the homes.
set(clean ${CMAKE_COMMAND} -E env --unset=VESK_EXE VESK_ROBUSTNESS_EXPLORE=20 VESK_ROBUSTNESS_MEMORY=)
# The block scenario's output shown: with the installed reference found
# (and equal to our vesk's block) it writes no NOTE.
run("the installed version_changelog" ${clean} "${root}/usr/bin/version_changelog" --show-output)
if(NOT out MATCHES "test result: ok\\. 16 passed" OR out MATCHES "NOTE:" OR err MATCHES "NOTE:")
  message(FATAL_ERROR "the installed version_changelog did not pass all sixteen without a NOTE:\n${out}\n${err}")
endif()
run("the installed version_changelog_robustness" ${clean} "${root}/usr/bin/version_changelog_robustness")
if(NOT out MATCHES "test result: ok\\.")
  message(FATAL_ERROR "the installed version_changelog_robustness did not pass:\n${out}\n${err}")
endif()
message(STATUS "both installed suites passed against the installed vesk (${MODE})")
