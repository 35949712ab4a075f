/*
 * Checks that a replacement swaps the whole content of a file, and that a failed one throws and
 * changes nothing. The tests work in scratch homes of their own; the first and the last also list
 * the directory, where a temporary file left behind would show up.
 */
#include "vesk/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fixtures/file_io.h"
#include "tests/vesk/home_state.h"

namespace {

namespace fs = std::filesystem;

TEST(VeskAtomicFile, ReplacesTheWholeFileKeepingItsModeAndLeavesNothingBeside) {
  vesk_test::Home scratch;
  const fs::path& dir = scratch.path();
  const fs::path target = dir / "reference.txt";
  // The old text is longer than the new one, so writing over it without truncation would leave a
  // tail and fail the comparison.
  fixtures::write_whole_file(target, "an older, longer text than the new one\n");
  // Mode 0600 differs from the 0644 that a new file gets in the next test, so a kept mode can be
  // told from the default.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  vesk::replace_file_atomically(target, "new\n");
  EXPECT_EQ(fixtures::read_whole_file(target), "new\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(vesk_test::names_in(dir), std::vector<std::string>{"reference.txt"});
}

TEST(VeskAtomicFile, ANewFileIsReadableByAll) {
  vesk_test::Home scratch;
  const fs::path& dir = scratch.path();
  const fs::path target = dir / "reference.txt";
  vesk::replace_file_atomically(target, "text");
  EXPECT_EQ(fixtures::read_whole_file(target), "text");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Each failure names the path and leaves the directory as it was.
TEST(VeskAtomicFile, AFailureLeavesEverythingAsItWas) {
  vesk_test::Home scratch;
  const fs::path& dir = scratch.path();
  const fs::path in_missing_dir = dir / "absent" / "reference.txt";
  const fs::path a_directory = dir / "reference.txt";
  fs::create_directory(a_directory);
  fixtures::write_whole_file(a_directory / "inside", "kept");
  // The first target fails because its parent directory does not exist, the second because a file
  // cannot take the place of a directory.
  for (const fs::path& target : {in_missing_dir, a_directory}) {
    SCOPED_TRACE(target.string());
    try {
      vesk::replace_file_atomically(target, "text");
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(vesk_test::names_in(dir), std::vector<std::string>{"reference.txt"});
  }
  EXPECT_EQ(fixtures::read_whole_file(a_directory / "inside"), "kept");
}

}  // namespace
