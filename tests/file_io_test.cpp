/*
 * Exercises the file helpers on real files in a fresh HomeDir per test: whole-content writes,
 * reads that give an empty optional when there is no file to read, directory creation, and the
 * text of their failures.
 */
#include "fixtures/file_io.h"

#include <gtest/gtest.h>

#include "suite/failure.h"
#include "suite/home_dir.h"

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture and get their path as
// the argument. The fallback text equals no expected message, so an action that succeeds fails the
// comparison.
std::string failure_of(void (*action)(const std::filesystem::path&), const std::filesystem::path& path) {
  try {
    action(path);
  } catch (const suite::Failure& failure) {
    return failure.message();
  }
  return "(no failure)";
}

TEST(FileIo, WriteReplacesWholeContent) {
  suite::HomeDir home;
  const auto file = home.path() / "f";
  fixtures::write_whole_file(file, "a longer first content");
  // Shorter than the first content, to show truncation, and given an explicit length because a C
  // string would end at the NUL.
  fixtures::write_whole_file(file, std::string_view("x\0y", 3));
  EXPECT_EQ(fixtures::read_whole_file(file), std::string("x\0y", 3));
}

TEST(FileIo, ReadGivesAbsentForMissingFileAndDirectory) {
  suite::HomeDir home;
  EXPECT_EQ(fixtures::read_whole_file(home.path() / "missing"), std::nullopt);
  EXPECT_EQ(fixtures::read_whole_file(home.path()), std::nullopt);
}

TEST(FileIo, FailuresCarryTheSystemErrorAlone) {
  suite::HomeDir home;
  fixtures::write_whole_file(home.path() / "file", "");
  EXPECT_EQ(failure_of([](const std::filesystem::path& p) { fixtures::write_whole_file(p, "x"); }, home.path() / "no" / "f"),
            "No such file or directory (os error 2)");
  // A regular file stands where a parent directory is needed, hence error 20 instead of 2.
  EXPECT_EQ(failure_of([](const std::filesystem::path& p) { fixtures::create_directories(p); }, home.path() / "file" / "d"),
            "Not a directory (os error 20)");
}

TEST(FileIo, CreateDirectoriesAcceptsExisting) {
  suite::HomeDir home;
  fixtures::create_directories(home.path() / "a" / "b");
  fixtures::create_directories(home.path() / "a" / "b");
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "a" / "b"));
}

}  // namespace
