/*
 * Checks the life of a suite::HomeDir through GoogleTest: where it is created, that release
 * removes it, and when a failure may leave it behind. The tests that expect a removal copy path()
 * into an outer variable first, because the home is gone by the time they look. A failed case is
 * imitated by throwing past a live home, so its destructor runs during unwinding instead of at a
 * normal scope end.
 */
#include "suite/home_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>

#include "suite/case_capture.h"
#include "suite/env_guard.h"
#include "suite/env_lock.h"
#include "suite/failure.h"

namespace {

namespace fs = std::filesystem;

TEST(HomeDir, IsNewEmptyUniqueAndUnderTheTemporaryDirectory) {
  suite::HomeDir first;
  suite::HomeDir second;
  EXPECT_NE(first.path(), second.path());
  for (const auto* home : {&first, &second}) {
    EXPECT_TRUE(home->path().is_absolute());
    EXPECT_TRUE(fs::is_directory(home->path()));
    EXPECT_TRUE(fs::is_empty(home->path()));
    EXPECT_EQ(fs::canonical(home->path().parent_path()), fs::canonical(fs::temp_directory_path()));
    EXPECT_EQ(home->path().filename().native().rfind("version_changelog-", 0), 0u);
  }
}

TEST(HomeDir, ReleaseRemovesEverythingInside) {
  fs::path path;
  {
    suite::HomeDir home;
    path = home.path();
    fs::create_directories(path / "veskery" / "perch");
    std::ofstream(path / "veskery" / "perch" / "spool.db") << "rows";
    std::ofstream(path / "last-seen-version.json") << "{}";
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(HomeDir, AFailedRemovalIsIgnored) {
  std::optional<suite::HomeDir> home(std::in_place);
  fs::remove(home->path());
  EXPECT_NO_THROW(home.reset());
}

TEST(HomeDir, CreationFailureCarriesTheSystemsErrorAlone) {
  suite::EnvLockGuard lock;
  suite::HomeDir holder;
  const fs::path not_a_dir = holder.path() / "file";
  std::ofstream(not_a_dir) << "x";
  const auto saved = suite::get_env("TMPDIR");
  // The parent of this path is a regular file, so no directory can be created below it, whatever
  // rights the user has.
  suite::set_env("TMPDIR", (not_a_dir / "sub").native());
  std::optional<std::string> message;
  try {
    suite::HomeDir home;
  } catch (const suite::Failure& failure) {
    message = failure.message();
  }
  saved ? suite::set_env("TMPDIR", *saved) : suite::unset_env("TMPDIR");
  ASSERT_TRUE(message);
  // regex_match must cover the whole string, so a path or a prefix of the suite's own would fail.
  // On Linux "Not a directory (os error 20)" fits.
  EXPECT_TRUE(std::regex_match(*message, std::regex("[A-Z][a-z ]+ \\(os error [0-9]+\\)"))) << *message;
}

// Under --keep-failed a home released by a failure stays, and the case's
// record learns where; a home released normally goes even then.
TEST(HomeDir, KeepFailedKeepsOnlyHomesReleasedByAFailure) {
  suite::CaseCapture capture;
  capture.keep_failed = true;
  fs::path failed, passed;
  {
    suite::CaseScope scope(capture);
    {
      suite::HomeDir home;
      passed = home.path();
    }
    try {
      suite::HomeDir home;
      failed = home.path();
      // Caught inside the CaseScope, so the home unwinds while that scope is still alive.
      throw std::runtime_error("case failed");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_FALSE(fs::exists(passed));
  EXPECT_TRUE(fs::is_directory(failed));
  EXPECT_EQ(capture.kept_homes, std::vector<fs::path>{failed});
  // The kept home has outlived its owner, so the test removes it itself.
  fs::remove_all(failed);
}

TEST(HomeDir, WithoutKeepFailedAFailedHomeIsRemoved) {
  fs::path failed;
  try {
    suite::HomeDir home;
    failed = home.path();
    throw std::runtime_error("case failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(failed));
}

}  // namespace
