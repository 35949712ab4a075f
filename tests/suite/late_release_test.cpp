#include "suite/late_release.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/case_capture.h"
#include "suite/case_context.h"
#include "suite/home_dir.h"
#include "suite/tree_removal.h"

namespace {

namespace fs = std::filesystem;

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A tree with more files and directories than may be held at once.
void fill(const fs::path& root, int directories, int files_each) {
  for (int d = 0; d < directories; ++d) {
    const fs::path dir = root / ("d" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < files_each; ++f) std::ofstream(dir / ("f" + std::to_string(f))) << "bytes";
  }
}

TEST(LateRelease, NamesGoAtOnceAndTheDescriptorsHeldStayBounded) {
  suite::LateReleases releases;
  const std::size_t before = open_descriptors();
  suite::HomeDir scratch("late_release");
  const fs::path root = scratch.path() / "tree";
  fill(root, 10, 3 * static_cast<int>(suite::kMostHeld) / 10);
  {
    suite::LateRelease late(&releases);
    EXPECT_FALSE(suite::remove_tree(root, late));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_LE(releases.held(), suite::kMostHeld);
    EXPECT_GT(releases.held(), 0u);
  }
  releases.wait();
  EXPECT_EQ(releases.held(), 0u);
  EXPECT_EQ(open_descriptors(), before + 1);  // the scratch home's own
}

// A case's homes hand their storage to the run's LateReleases; once it is
// gone (joined), nothing it held is left open.
TEST(LateRelease, AReleasedHomeLeavesNoDescriptorOnceReleased) {
  const std::size_t before = open_descriptors();
  fs::path case_dir;
  {
    suite::LateReleases releases;
    suite::CaseCapture capture;
    suite::CaseSettings settings;
    settings.late_releases = &releases;
    const suite::CaseScope scope(capture, settings);
    ASSERT_EQ(suite::case_late_releases(), &releases);
    {
      suite::HomeDir home("late_release");
      case_dir = home.case_dir();
      fill(home.path(), 2, 2);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(case_dir)));
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST(LateRelease, WithoutOneTheRemovalHoldsNothing) {
  const std::size_t before = open_descriptors();
  {
    ASSERT_EQ(suite::case_late_releases(), nullptr);  // outside a case
    suite::HomeDir scratch("late_release");
    fill(scratch.path() / "tree", 2, 2);
    suite::LateRelease late(nullptr);
    EXPECT_FALSE(suite::remove_tree(scratch.path() / "tree", late));
  }
  EXPECT_EQ(open_descriptors(), before);
}

// A test forks for its plain user's half right after homes went, while
// the release thread may hold its lock: the child must remove its own
// homes in place, never wait for a thread it does not have.
TEST(LateRelease, AForkedChildRemovesInPlace) {
  suite::LateReleases releases;
  suite::CaseCapture capture;
  suite::CaseSettings settings;
  settings.late_releases = &releases;
  const suite::CaseScope scope(capture, settings);
  for (int round = 0; round < 20; ++round) {
    { suite::HomeDir warm("late_release"); fill(warm.path(), 2, 8); }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(10);  // a child that hangs dies of it
      fs::path case_dir;
      {
        suite::HomeDir home("late_release");
        case_dir = home.case_dir();
        fill(home.path(), 2, 8);
      }
      releases.wait();
      std::_Exit(fs::exists(fs::symlink_status(case_dir)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": the child died of signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
  }
  releases.wait();
}

}  // namespace
