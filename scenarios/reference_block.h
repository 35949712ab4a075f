#pragma once
// The informational comparison of a live version-change block with the
// product's reference rendering, kept at a path relative to the working
// directory (CTest runs the suite from the project root); where nothing is
// at that path, an installed suite takes the copy installed with it. It
// never fails:
// a reference that is missing, unreadable, not UTF-8 or different only gets
// a NOTE line through the case's output capture.

#include <string_view>

namespace scenarios {

inline constexpr std::string_view kReferencePath = "tests/fixtures/version_changelog_block_reference.txt";

// The command line that regenerates the reference file, as the NOTE names it.
// The printer replaces the file itself, atomically, and prints the text: a
// printer that is missing (say after a sanitizer build, whose printer is in
// another build folder) or fails leaves the file as it was, where a pipe
// into `tee` would have emptied it.
inline constexpr std::string_view kRegenerateCommand =
    "build/bin/print_canonical_block_reason_for_reference --write tests/fixtures/version_changelog_block_reference.txt";

void compare_with_reference(std::string_view body);

}  // namespace scenarios
