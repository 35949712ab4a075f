#include "suite/replay.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "suite/case_capture.h"
#include "suite/home_dir.h"
#include "toolkit/env_guard.h"
#include "tests/support/plain_user.h"

namespace {

namespace fs = std::filesystem;
using test_support::as_plain_user;
using test_support::force_remove;

// A run's copy of a home that holds a read-only directory: the copy keeps the
// mode, and must still go with the log when the case passes.
std::string read_only_copy_goes() {
  std::string temp = (fs::temp_directory_path() / "version_changelog-test-XXXXXX").native();
  if (::mkdtemp(temp.data()) == nullptr) return "no temporary directory";
  if (::setenv("TMPDIR", temp.c_str(), 1) != 0) return "cannot set TMPDIR";
  {
    suite::CaseCapture capture;
    suite::CaseScope scope(capture);
    const suite::SuiteIdentity identity{"replay_log_test", "", "replay_log_test", {}, {"REPLAY_LOG_TEST_TIMEOUT", "REPLAY_LOG_TEST_WRAPPER"}};
    suite::ReplayLog log("read_only_home", identity);
    // Declared after log, so the home is destroyed before it.
    suite::HomeDir home;
    log.home_created(home.path());
    fs::create_directory(home.path() / "read_only");
    // Written while the directory is still writable; a plain user could not add the file under
    // mode 0500.
    std::ofstream(home.path() / "read_only" / "file") << "kept";
    ::chmod((home.path() / "read_only").c_str(), 0500);
    log.before_run(1);
  }
  std::string problems;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
    problems += "left behind: " + entry.path().filename().native() + "\n";
  }
  force_remove(temp);
  return problems;
}

TEST(ReplayLog, ARunsCopyOfAReadOnlyDirectoryGoesWithTheLog) { EXPECT_EQ(as_plain_user(read_only_copy_goes), ""); }

// The last resort of a second signal, in a child of this process (it takes
// the lock of the live directories for good): the replay copies go with the
// homes.
TEST(ReplayLog, ItsCopiesGoWithTheLastResort) {
  // Not a home: the last resort would remove it, and all in it, with the homes.
  std::string temp = (fs::temp_directory_path() / "version_changelog-test-XXXXXX").native();
  ASSERT_NE(::mkdtemp(temp.data()), nullptr);
  const fs::path scratch(temp);
  const toolkit::EnvGuard tmpdir("TMPDIR", temp);
  suite::CaseCapture capture;
  suite::CaseScope scope(capture);
  const suite::SuiteIdentity identity{"replay_log_test", "", "replay_log_test", {}, {"REPLAY_LOG_TEST_TIMEOUT", "REPLAY_LOG_TEST_WRAPPER"}};
  suite::ReplayLog log("last_resort", identity);
  const suite::HomeDir home("replay_log_test");
  log.home_created(home.path());
  log.before_run(1);
  std::vector<fs::path> staging;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    if (entry.path().filename().native().starts_with("replay_log_test-replay-")) staging.push_back(entry.path());
  }
  ASSERT_EQ(staging.size(), 1u);
  const pid_t child = ::fork();
  if (child == 0) {
    suite::remove_live_homes();
    ::_exit(fs::exists(staging.front()) || fs::exists(home.case_dir()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  force_remove(scratch);
}

}  // namespace
