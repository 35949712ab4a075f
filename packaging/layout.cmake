# Where `cmake --install` and the Debian package put the suites (included
# before the folders, which need the reference's place):
#   bin/version_changelog, bin/version_changelog_robustness
#       symbolic links to the programs below, so the commands are on PATH
#   libexec/version_changelog/version_changelog, .../version_changelog_robustness, .../vesk
#       the two suites and our vesk side by side, where a suite finds the
#       vesk beside its own file; vesk stays off PATH, so that it never
#       shadows or clashes with the vesk a maintainer tests
#   share/version_changelog/version_changelog_block_reference.txt
#       the block scenario's reference, read when the working directory has
#       no tests/fixtures/ copy
include(GNUInstallDirs)
set(VC_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/version_changelog)
set(VC_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/version_changelog)
set(VC_REFERENCE_FILE version_changelog_block_reference.txt)
# Relative paths, so that an installed tree works wherever it is unpacked
# (a staging root, `dpkg -x`).
file(RELATIVE_PATH VC_REFERENCE_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_LIBEXECDIR}/version_changelog
     ${CMAKE_INSTALL_FULL_DATADIR}/version_changelog/${VC_REFERENCE_FILE})
file(RELATIVE_PATH VC_PROGRAMS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/version_changelog)
