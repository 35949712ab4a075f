// Black-box tests of symbolic links around the home: a home reached through
// links gets its notice; links inside the home are never written through.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "tool/spool.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "tests/vesk/mismatch_fixture.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

// The two sentinels tell the outcomes apart: the old one means the notice is still due, the new
// one that it was dealt with.
constexpr std::string_view kOldSentinel = R"({"version":"1.10.9"})";
constexpr std::string_view kNewSentinel = R"({"version":"1.10.10"})";

// The mismatch setting of the hook tests, plus a directory outside the home
// for links to point into.
class Links : public MismatchFixture {
 protected:
  const fs::path& outside() const { return outside_.path(); }
  // A run refused because of a link: one line naming it, nothing queued,
  // and the sentinel kept so that the turn after the link is gone delivers.
  void expect_refused(std::string_view link) {
    const runner::ToolOutput outcome = run_hook(hook_idle(home()));
    // The closing quote is part of the text looked for, so the path in the message must end in the
    // link's own name. A message about veskery/test-vesk would not pass for one about veskery.
    EXPECT_NE(outcome.stderr_bytes.find(std::string(link) + "\" is a symbolic link"), std::string::npos) << outcome.stderr_bytes;
    EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home())), kOldSentinel);
  }

  // A second temporary directory, removed with its contents when the test ends, so what is moved
  // or linked there needs no cleaning up.
  vesk_test::Home outside_;
};

TEST(LinkedHome, GetsItsNoticeOnce) {
  enum class Way { tav_home_a_link, tav_home_below_a_linked_parent, home_a_link };
  for (const Way way : {Way::tav_home_a_link, Way::tav_home_below_a_linked_parent, Way::home_a_link}) {
    SCOPED_TRACE(static_cast<int>(way));
    vesk_test::Home scratch, links;
    // When HOME is the link, the hook finds its files in .tav below it, so the perch, changelog
    // and sentinel have to be laid there.
    const fs::path real = way == Way::home_a_link ? scratch.path() / ".tav" : scratch.path();
    fixtures::make_perch(real, "test-vesk");
    fixtures::write_whole_file(real / "CHANGELOG.md", kSixEntryChangelog);
    fixtures::write_sentinel(real, "1.10.9");
    fs::create_directory_symlink(scratch.path(), links.path() / "link");
    // Links to the parent of the home, so that in this case the link is in the middle of the path
    // and its last component is a real directory.
    fs::create_directory_symlink(scratch.path().parent_path(), links.path() / "parent");
    const fs::path linked =
        way == Way::tav_home_below_a_linked_parent ? links.path() / "parent" / scratch.path().filename() : links.path() / "link";
    runner::ToolCommand call = hook_idle(linked);
    // Without TAV_HOME the home has to be found through HOME. The plug-in root is then set to the
    // real directory, because the changelog lies in .tav and not directly below the link.
    if (way == Way::home_a_link) call.env_remove("TAV_HOME").env("CLAUDE_PLUGIN_ROOT", real);
    for (int turn = 0; turn < 2; ++turn) {
      const runner::ToolOutput outcome = run(call);
      EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
      EXPECT_EQ(outcome.stdout_bytes + outcome.stderr_bytes, "") << "turn " << turn << ": " << describe(outcome);
    }
    // The spool is read through the real path, which shows that the notice arrived in the home
    // itself.
    ASSERT_EQ(tool::count_version_change_rows(real, "test-vesk"), 1) << "one notice, the second turn quiet";
    const std::string body = tool::spool_version_change_body(real, "test-vesk").value_or("");
    EXPECT_NE(body.find("<step_count>1</step_count>"), std::string::npos) << body;
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(real)), kNewSentinel);
    EXPECT_EQ(names_in(links.path()), (std::vector<std::string>{"link", "parent"})) << "nothing written beside the links";
  }
}

TEST_F(Links, LinkedSpoolIsLeftAlone) {
  const fs::path target = outside() / "elsewhere.db";
  // The target exists and is empty, so anything written through the link would show in its size.
  fixtures::write_whole_file(target, "");
  fs::create_symlink(target, spool_path(home(), "test-vesk"));
  expect_refused("spool.db");
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(names_in(outside()), std::vector<std::string>{"elsewhere.db"}) << "no journal outside";
  EXPECT_TRUE(fs::is_symlink(spool_path(home(), "test-vesk")));
  // Removes the link, not its target. As the refused run kept the old sentinel, the version change
  // is still pending and the next run can queue it.
  fs::remove(spool_path(home(), "test-vesk"));
  run_hook(hook_idle(home()));
  EXPECT_EQ(tool::count_version_change_rows(home(), "test-vesk"), 1) << "the link gone, the next turn delivers";
}

TEST_F(Links, LinkedPerchOrPerchDirectoryIsNotWrittenThrough) {
  // Moves the whole perch out and links back to it, so everything the hook looks for is found and
  // only the link speaks against writing.
  fs::rename(home() / "veskery" / "test-vesk", outside() / "test-vesk");
  fs::create_directory_symlink(outside() / "test-vesk", home() / "veskery" / "test-vesk");
  expect_refused("test-vesk");
  EXPECT_FALSE(fs::exists(outside() / "test-vesk" / "spool.db"));

  // The link has to go before the real perch can move back to its name. After that the same is
  // tried one level up, with veskery as the link.
  fs::remove(home() / "veskery" / "test-vesk");
  fs::rename(outside() / "test-vesk", home() / "veskery" / "test-vesk");
  fs::rename(home() / "veskery", outside() / "veskery");
  fs::create_directory_symlink(outside() / "veskery", home() / "veskery");
  expect_refused("veskery");
  // With veskery moved, the directory outside has the layout of a home, so spool_path gives the
  // place where a spool written through the link would be.
  EXPECT_FALSE(fs::exists(spool_path(outside(), "test-vesk")));
}

TEST_F(Links, EchoCommuneMarkerIsNotMadeThroughALink) {
  fixtures::write_sentinel(home(), kToolVersion);  // equal: the commune may start
  fixtures::make_perch_with(home(), "test-live", "live", "test-session-live", "live");
  // Lays the psyche perch in the outside directory as if that were a home, which puts it in
  // outside/veskery for the link below to point at.
  fixtures::make_perch_with(outside(), "test-live-psyche", "psyche", "test-session-psyche", "psyche");
  const fs::path outside_marker = outside() / "veskery" / "test-live-psyche" / ".more-done";
  fs::create_directory_symlink(outside() / "veskery" / "test-live-psyche", home() / "veskery" / "test-live-psyche");
  const runner::ToolOutput outcome = run_hook(hook_idle(home(), R"({"session_id":"test-session-live"})"));
  EXPECT_FALSE(fs::exists(outside_marker));
  EXPECT_NE(outcome.stderr_bytes.find("test-live-psyche\" is a symbolic link"), std::string::npos) << outcome.stderr_bytes;

  // A real psyche perch, but veskery itself a link.
  fs::remove(home() / "veskery" / "test-live-psyche");
  // Clears the name outside, so that the home's own veskery can be moved there.
  fs::remove_all(outside() / "veskery");
  fixtures::make_perch_with(home(), "test-live-psyche", "psyche", "test-session-psyche", "psyche");
  // The rename takes both perches along, so outside_marker is again the path where a marker made
  // through the link would appear.
  fs::rename(home() / "veskery", outside() / "veskery");
  fs::create_directory_symlink(outside() / "veskery", home() / "veskery");
  const runner::ToolOutput linked = run_hook(hook_idle(home(), R"({"session_id":"test-session-live"})"));
  EXPECT_FALSE(fs::exists(outside_marker));
  EXPECT_NE(linked.stderr_bytes.find("veskery\" is a symbolic link"), std::string::npos) << linked.stderr_bytes;

  // Real perches, but the marker itself a link to a file outside: left alone.
  fs::remove(home() / "veskery");
  fs::rename(outside() / "veskery", home() / "veskery");
  const fs::path marker = home() / "veskery" / "test-live-psyche" / ".more-done";
  // The target does not exist, so simply creating the marker by its name would follow the link and
  // make a file outside the home.
  fs::create_symlink(outside() / "marker", marker);
  const runner::ToolOutput marker_linked = run_hook(hook_idle(home(), R"({"session_id":"test-session-live"})"));
  EXPECT_FALSE(fs::exists(outside() / "marker"));
  // The link must also still be one: replacing it with a real marker would count as touching it.
  EXPECT_TRUE(fs::is_symlink(marker));
  EXPECT_NE(marker_linked.stderr_bytes.find(".more-done\" is a symbolic link"), std::string::npos)
      << marker_linked.stderr_bytes;
  EXPECT_EQ(marker_linked.stderr_bytes.find('\n'), marker_linked.stderr_bytes.size() - 1)
      << "one line: " << marker_linked.stderr_bytes;
}

}  // namespace
