#include "suite/late_release.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  suite::wait_for_late_releases();
  const std::size_t before = open_descriptors();
  suite::HomeDir scratch("late_release");
  const fs::path root = scratch.path() / "tree";
  fill(root, 10, 3 * static_cast<int>(suite::kMostHeld) / 10);
  {
    suite::LateRelease late;
    EXPECT_FALSE(suite::remove_tree(root, late));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_LE(suite::late_releases_held(), suite::kMostHeld);
    EXPECT_GT(suite::late_releases_held(), 0u);
  }
  suite::wait_for_late_releases();
  EXPECT_EQ(suite::late_releases_held(), 0u);
  EXPECT_EQ(open_descriptors(), before + 1);  // the scratch home's own
}

TEST(LateRelease, AReleasedHomeLeavesNoDescriptorOnceReleased) {
  suite::wait_for_late_releases();
  const std::size_t before = open_descriptors();
  fs::path case_dir;
  {
    suite::HomeDir home("late_release");
    case_dir = home.case_dir();
    fill(home.path(), 2, 2);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(case_dir)));
  suite::wait_for_late_releases();
  EXPECT_EQ(open_descriptors(), before);
}

TEST(LateRelease, WithoutOneTheRemovalHoldsNothing) {
  suite::wait_for_late_releases();
  suite::HomeDir scratch("late_release");
  fill(scratch.path() / "tree", 2, 2);
  EXPECT_FALSE(suite::remove_tree(scratch.path() / "tree"));
  EXPECT_EQ(suite::late_releases_held(), 0u);
}

// A test forks for its plain user's half right after homes went, while
// the release thread may hold its lock: the child must remove its own
// homes in place, never wait for a thread it does not have.
TEST(LateRelease, AForkedChildRemovesInPlace) {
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
      suite::wait_for_late_releases();
      std::_Exit(fs::exists(fs::symlink_status(case_dir)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ": the child died of signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
  }
  suite::wait_for_late_releases();
}

}  // namespace
