// Black-box tests of symbolic links around the home: a home reached through
// links gets its notice; links inside the home are never written through.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/vesk/mismatch_fixture.h"
#include "tests/vesk/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

constexpr std::string_view kOldSentinel = R"({"version":"1.10.9"})";
constexpr std::string_view kNewSentinel = R"({"version":"1.10.10"})";

// The mismatch setting of the hook tests, plus a directory outside the home
// for links to point into.
class Links : public MismatchFixture {
 protected:
  const fs::path& outside() const { return outside_.home(); }
  // A run refused because of a link: one line naming it, nothing queued,
  // and the sentinel kept so that the turn after the link is gone delivers.
  void expect_refused(std::string_view link) {
    const Outcome outcome = run_hook(hook_idle(home()));
    EXPECT_NE(outcome.err.find(std::string(link) + "\" is a symbolic link"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    EXPECT_EQ(read_file(sentinel_path(home())), kOldSentinel);
  }

  Scratch outside_;
};

TEST(LinkedHome, GetsItsNoticeOnce) {
  enum class Way { tav_home_a_link, tav_home_below_a_linked_parent, home_a_link };
  for (const Way way : {Way::tav_home_a_link, Way::tav_home_below_a_linked_parent, Way::home_a_link}) {
    SCOPED_TRACE(static_cast<int>(way));
    Scratch scratch, links;
    const fs::path real = way == Way::home_a_link ? scratch.home() / ".tav" : scratch.home();
    make_perch(real, "test-vesk");
    write_file(real / "CHANGELOG.md", kSixEntryChangelog);
    write_sentinel(real, "1.10.9");
    fs::create_directory_symlink(scratch.home(), links.home() / "link");
    fs::create_directory_symlink(scratch.home().parent_path(), links.home() / "parent");
    const fs::path linked =
        way == Way::tav_home_below_a_linked_parent ? links.home() / "parent" / "home" : links.home() / "link";
    Invocation call = hook_idle(linked);
    if (way == Way::home_a_link) call.unset("TAV_HOME").set("CLAUDE_PLUGIN_ROOT", real.string());
    for (int turn = 0; turn < 2; ++turn) {
      const Outcome outcome = run(call, scratch.io(), "turn" + std::to_string(turn));
      EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe();
      EXPECT_EQ(outcome.out + outcome.err, "") << "turn " << turn << ": " << outcome.describe();
    }
    const auto bodies = version_change_bodies(real, "test-vesk");
    ASSERT_EQ(bodies.size(), 1u) << "one notice, the second turn quiet";
    EXPECT_NE(bodies[0].find("<step_count>1</step_count>"), std::string::npos) << bodies[0];
    EXPECT_EQ(read_file(sentinel_path(real)), kNewSentinel);
    EXPECT_EQ(names_in(links.home()), (std::vector<std::string>{"link", "parent"})) << "nothing written beside the links";
  }
}

TEST_F(Links, LinkedSpoolIsLeftAlone) {
  const fs::path target = outside() / "elsewhere.db";
  write_file(target, "");
  fs::create_symlink(target, spool_path(home(), "test-vesk"));
  expect_refused("spool.db");
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(names_in(outside()), std::vector<std::string>{"elsewhere.db"}) << "no journal outside";
  EXPECT_TRUE(fs::is_symlink(spool_path(home(), "test-vesk")));
  fs::remove(spool_path(home(), "test-vesk"));
  run_hook(hook_idle(home()));
  EXPECT_EQ(version_change_bodies(home(), "test-vesk").size(), 1u) << "the link gone, the next turn delivers";
}

TEST_F(Links, LinkedPerchOrPerchDirectoryIsNotWrittenThrough) {
  fs::rename(home() / "veskery" / "test-vesk", outside() / "test-vesk");
  fs::create_directory_symlink(outside() / "test-vesk", home() / "veskery" / "test-vesk");
  expect_refused("test-vesk");
  EXPECT_FALSE(fs::exists(outside() / "test-vesk" / "spool.db"));

  fs::remove(home() / "veskery" / "test-vesk");
  fs::rename(outside() / "test-vesk", home() / "veskery" / "test-vesk");
  fs::rename(home() / "veskery", outside() / "veskery");
  fs::create_directory_symlink(outside() / "veskery", home() / "veskery");
  expect_refused("veskery");
  EXPECT_FALSE(fs::exists(spool_path(outside(), "test-vesk")));
}

TEST_F(Links, EchoCommuneMarkerIsNotMadeThroughALink) {
  write_sentinel(home(), kOwnVersion);  // equal: the commune may start
  make_perch(home(), "test-live", "test-session-live", "live");
  make_perch(outside(), "test-live-psyche", "test-session-psyche", "psyche");
  const fs::path outside_marker = outside() / "veskery" / "test-live-psyche" / ".more-done";
  fs::create_directory_symlink(outside() / "veskery" / "test-live-psyche", home() / "veskery" / "test-live-psyche");
  const Outcome outcome = run_hook(hook_idle(home(), R"({"session_id":"test-session-live"})"));
  EXPECT_FALSE(fs::exists(outside_marker));
  EXPECT_NE(outcome.err.find("test-live-psyche\" is a symbolic link"), std::string::npos) << outcome.err;

  // A real psyche perch, but veskery itself a link.
  fs::remove(home() / "veskery" / "test-live-psyche");
  fs::remove_all(outside() / "veskery");
  make_perch(home(), "test-live-psyche", "test-session-psyche", "psyche");
  fs::rename(home() / "veskery", outside() / "veskery");
  fs::create_directory_symlink(outside() / "veskery", home() / "veskery");
  const Outcome linked = run_hook(hook_idle(home(), R"({"session_id":"test-session-live"})"));
  EXPECT_FALSE(fs::exists(outside_marker));
  EXPECT_NE(linked.err.find("veskery\" is a symbolic link"), std::string::npos) << linked.err;
}

}  // namespace
