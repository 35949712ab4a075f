// The stricter check of path-like inputs (own_files_watch.h): it must pass what a
// correct tool keeps for itself where the frame lets it (a lock file beside
// the perches), and still catch what a path built from a session id makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "robustness/stage/stage.h"
#include "robustness/frame/tree_snapshot.h"
#include "robustness/frame/own_files_watch.h"
#include "suite/env_lock.h"
#include "toolkit/failure.h"

namespace {

namespace fs = std::filesystem;

struct WatchCase {
  const char* label;
  std::function<void(const fs::path& home)> change;
  std::string found;  // the path the failure names, relative to the home; empty: it held
};

// Its label, where GoogleTest would print the struct's bytes.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.label; }

const std::vector<WatchCase> kCases = {
    {"a lock file in the home", [](const fs::path& h) { fixtures::write_whole_file(h / ".vesk.lock", ""); }, ""},
    {"a lock file beside the perches",
     [](const fs::path& h) { fixtures::write_whole_file(h / "veskery" / ".vesk.lock", ""); }, ""},
    {"a spool beside the perches (the id \".\")",
     [](const fs::path& h) { fixtures::write_whole_file(h / "veskery" / "spool.db", ""); }, "veskery/spool.db"},
    {"a marker beside the perches",
     [](const fs::path& h) { fixtures::write_whole_file(h / "veskery" / ".more-done", ""); }, "veskery/.more-done"},
    {"a directory beside the perches",
     [](const fs::path& h) { fixtures::create_directories(h / "veskery" / "x"); }, "veskery/x"},
};

class Watch : public testing::TestWithParam<WatchCase> {};

TEST_P(Watch, PassesTheToolsOwnFilesAndNamesAnythingElse) {
  const suite::EnvLockGuard lock;
  const robustness::Stage stage;
  fixtures::create_directories(stage.home() / "veskery" / "p");
  fixtures::write_whole_file(stage.home() / "veskery" / "p" / "info.json", "{}");
  const robustness::TreeSnapshot before = robustness::snapshot_tree(stage.root());
  GetParam().change(stage.home());
  const robustness::InputScope input{"session id", "x"};
  if (GetParam().found.empty()) {
    EXPECT_NO_THROW(robustness::expect_only_own_files(stage, before));
    return;
  }
  try {
    robustness::expect_only_own_files(stage, before);
    ADD_FAILURE() << "passed";
  } catch (const toolkit::Failure& failure) {
    EXPECT_NE(failure.text().find("found: " + (stage.home() / GetParam().found).native() + " (created)"),
              std::string::npos)
        << failure.text();
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, Watch, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
