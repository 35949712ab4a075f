#include "suite/home_dir.h"
#include "toolkit/environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <optional>
#include <regex>
#include <stdexcept>

#include "suite/case_capture.h"
#include "toolkit/env_guard.h"
#include "suite/env_lock.h"
#include "tests/support/plain_user.h"
#include "toolkit/failure.h"

namespace {

namespace fs = std::filesystem;
using test_support::as_plain_user;
using test_support::force_remove;

TEST(HomeDir, IsNewEmptyUniqueAndUnderTheTemporaryDirectory) {
  suite::HomeDir first("named_by_the_suite");
  suite::HomeDir second("named_by_the_suite");
  EXPECT_NE(first.path(), second.path());
  for (const auto* home : {&first, &second}) {
    EXPECT_TRUE(home->path().is_absolute());
    EXPECT_TRUE(fs::is_directory(home->path()));
    EXPECT_TRUE(fs::is_empty(home->path()));
    // The home lies in a directory of the case's own, which is what goes.
    EXPECT_EQ(home->path().parent_path(), home->case_dir());
    EXPECT_EQ(fs::canonical(home->case_dir().parent_path()), fs::canonical(fs::temp_directory_path()));
    EXPECT_EQ(home->case_dir().filename().native().rfind("named_by_the_suite-", 0), 0u);
  }
}

// Where the file system keeps the top-directory flag (ext4), the case's
// directory carries it, so that its home is placed away from TMPDIR's
// crowd; the flag is not inherited, so the home the tool sees has none.
TEST(HomeDir, TheCaseDirectoryIsATopDirectoryAndTheHomeIsNot) {
  const suite::HomeDir home("named_by_the_suite");
  const auto flags_of = [](const fs::path& dir, int set) -> std::optional<int> {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done && set != 0) {
      flags |= set;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
    return done ? std::optional<int>(flags) : std::nullopt;
  };
  const fs::path probe = home.path() / "probe";
  fs::create_directory(probe);
  const std::optional<int> probed = flags_of(probe, FS_TOPDIR_FL);
  if (!probed || (*probed & FS_TOPDIR_FL) == 0) GTEST_SKIP() << "TMPDIR's file system keeps no top-directory flag";
  EXPECT_NE(flags_of(home.case_dir(), 0).value_or(0) & FS_TOPDIR_FL, 0);
  EXPECT_EQ(flags_of(home.path(), 0).value_or(FS_TOPDIR_FL) & FS_TOPDIR_FL, 0);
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
  // The optional lets reset() run the destructor at a chosen point, after the directory has
  // already gone.
  std::optional<suite::HomeDir> home(std::in_place);
  fs::remove(home->path());
  EXPECT_NO_THROW(home.reset());
}

// A tool may delete TMPDIR, or put a file in its place.
TEST(HomeDir, CreationFailureNamesTheDirectoryAndCarriesTheSystemsError) {
  suite::EnvLockGuard lock;
  suite::HomeDir holder;
  const fs::path not_a_dir = holder.path() / "file";
  std::ofstream(not_a_dir) << "x";
  const auto saved = toolkit::get_env("TMPDIR");
  for (const auto& [temp, error] : {std::pair{holder.path() / "deleted", "No such file or directory (os error 2)"},
                                    std::pair{not_a_dir / "sub", "Not a directory (os error 20)"}}) {
    toolkit::set_env("TMPDIR", temp.native());
    std::optional<std::string> message;
    try {
      suite::HomeDir home;
    } catch (const toolkit::Failure& failure) {
      message = failure.message();
    }
    EXPECT_EQ(message, "cannot create a home directory in \"" + temp.native() + "\": " + error);
  }
  saved ? toolkit::set_env("TMPDIR", *saved) : toolkit::unset_env("TMPDIR");
}

// Uses lstat so that a link is judged itself, not its target. When lstat fails the result is
// 07777, which differs from the 0 that locked_home_goes expects, so a vanished directory is
// reported as well.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

// A home the tool made unreadable, with a read-only directory and an
// unreadable one inside, and a link to an unreadable directory outside,
// which must stay as it is.
std::string locked_home_goes() {
  std::string problems;
  // mkdtemp overwrites the six X's in place, so the string holds the real name only after the
  // call.
  std::string outside_name = (fs::temp_directory_path() / "version_changelog-outside-XXXXXX").native();
  if (::mkdtemp(outside_name.data()) == nullptr) return "no outside directory";
  const fs::path outside = outside_name;
  fs::path path;
  {
    suite::CaseCapture capture;
    suite::CaseScope scope(capture);
    {
      suite::HomeDir home;
      path = home.path();
      fs::create_directories(path / "read_only" / "unreadable");
      std::ofstream(path / "read_only" / "unreadable" / "spool.db") << "rows";
      std::ofstream(path / "read_only" / "sentinel") << "{}";
      // The modes are set after all entries exist and from the innermost directory outwards, since
      // a plain user can no longer resolve a name below path once its mode is 0.
      fs::create_directory_symlink(outside, path / "link");
      ::chmod(outside.c_str(), 0);
      ::chmod((path / "read_only" / "unreadable").c_str(), 0);
      ::chmod((path / "read_only").c_str(), 0500);
      ::chmod(path.c_str(), 0);
    }
    if (!capture.warnings.empty()) problems += "warned: " + capture.warnings.front() + "\n";
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) problems += "the home is still there\n";
  if (mode_of(outside) != 0) problems += "the link was followed\n";
  ::chmod(outside.c_str(), 0700);
  fs::remove(outside, ec);
  if (!problems.empty()) force_remove(path);  // a failed run leaves nothing behind either
  return problems;
}

// Permission bits do not hold root back, so only a plain user shows whether the removal copes with
// them.
TEST(HomeDir, AHomeLockedByTheToolIsRemovedAsAPlainUser) { EXPECT_EQ(as_plain_user(locked_home_goes), ""); }

// Made by root before the child starts: a directory of nobody's (TMPDIR),
// holding a sticky, world-writable directory of root's with a file of
// root's in it. Moved into the home, nobody can neither empty nor remove it.
fs::path planted_root;

std::string unremovable_path_is_named() {
  toolkit::set_env("TMPDIR", planted_root.native());
  suite::CaseCapture capture;
  fs::path home_path;
  {
    suite::CaseScope scope(capture);
    suite::HomeDir home;
    home_path = home.path();
    if (::rename((planted_root / "sticky").c_str(), (home_path / "sticky").c_str()) != 0) return "cannot plant";
  }
  const std::vector<std::string> expected{"could not remove \"" + (home_path / "sticky" / "file").native() +
                                          "\": Operation not permitted (os error 1)"};
  if (capture.warnings != expected) {
    std::string seen;
    for (const std::string& warning : capture.warnings) seen += warning + "\n";
    return "warnings:\n" + seen;
  }
  return "";
}

TEST(HomeDir, APathThatCannotBeRemovedIsNamedInOneLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant a path that a plain user cannot remove: run the tests as root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  suite::HomeDir base;
  planted_root = base.path();
  ASSERT_EQ(::chmod(base.case_dir().c_str(), 0711), 0);
  ASSERT_EQ(::chown(planted_root.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  fs::create_directory(planted_root / "sticky");
  ::chmod((planted_root / "sticky").c_str(), 01777);
  std::ofstream(planted_root / "sticky" / "file") << "root's";
  EXPECT_EQ(as_plain_user(unremovable_path_is_named), "");
}

// A home made and then released while a case's failure unwinds: its path.
fs::path home_released_by_a_failure() {
  fs::path path;
  try {
    suite::HomeDir home;
    path = home.path();
    throw std::runtime_error("case failed");
  } catch (const std::runtime_error&) {
  }
  return path;
}

// Under --keep-failed a home released by a failure stays, and the case's
// record learns where; a home released normally goes even then.
TEST(HomeDir, KeepFailedKeepsOnlyHomesReleasedByAFailure) {
  suite::CaseCapture capture;
  fs::path failed, passed;
  {
    suite::CaseSettings settings;
    settings.keep_failed = true;
    suite::CaseScope scope(capture, settings);
    {
      suite::HomeDir home;
      passed = home.path();
    }
    failed = home_released_by_a_failure();
  }
  EXPECT_FALSE(fs::exists(passed));
  EXPECT_TRUE(fs::is_directory(failed));
  EXPECT_EQ(capture.kept_homes, std::vector<fs::path>{failed});
  fs::remove_all(failed);
}

TEST(HomeDir, WithoutKeepFailedAFailedHomeIsRemoved) {
  const fs::path failed = home_released_by_a_failure();
  EXPECT_FALSE(fs::exists(failed));
}

}  // namespace
