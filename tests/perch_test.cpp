/*
 * Checks the perch fixtures on disk: which files they create, the exact bytes of the descriptor,
 * what a second call rewrites, and how they fail when a plain file is in the way. Each test works
 * in a fresh home directory and compares whole directory listings, so a stray file is noticed as
 * well as a missing one.
 */
#include "fixtures/perch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "fixtures/file_io.h"
#include "suite/failure.h"
#include "suite/home_dir.h"

namespace {

namespace fs = std::filesystem;

// Names only, without descending into subdirectories. Dot files are included, so a leftover
// temporary file would show.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The fixtures write the id of the calling process as both pid and parent_pid, so the expected
// text is built at run time.
std::string pid_text() { return std::to_string(::getpid()); }

// A missing file gives "(none)", which fails the comparison with a readable text instead of
// reading an empty optional.
std::string info_of(const fs::path& perch) { return fixtures::read_whole_file(perch / "info.json").value_or("(none)"); }

void expect_bare_perch(const fs::path& perch) {
  EXPECT_EQ(entries(perch), (std::set<std::string>{"info.json", "ready"})) << perch;
  EXPECT_EQ(fs::file_size(perch / "ready"), 0u) << perch;
}

TEST(Perch, MakePerchWritesMarkerAndCompactDescriptor) {
  suite::HomeDir home;
  fixtures::make_perch(home.path(), "test-vesk");
  const fs::path perch = home.path() / "veskery" / "test-vesk";
  EXPECT_EQ(fixtures::perch_dir(home.path(), "test-vesk"), perch);
  expect_bare_perch(perch);
  // Compared byte for byte, so the order of the keys and the absence of spaces are part of what is
  // held.
  EXPECT_EQ(info_of(perch), R"({"vesk_id":"test-vesk","started":"2026-05-17 00:00:00 PDT","pid":)" + pid_text() +
                                R"(,"parent_pid":)" + pid_text() +
                                R"(,"mode":"listen","session_id":"test-session","state":"listener",)"
                                R"("project_history":[]})");
}

TEST(Perch, DescriptorEscapesStringsAsJson) {
  // The two bytes of é come through as they are, while quote, backslash and newline are escaped.
  // The expected text is split there because a raw literal would keep \xc3 as four characters.
  EXPECT_EQ(fixtures::descriptor_json("a\"b\\c\n", "m", "s", "caf\xc3\xa9"),
            R"({"vesk_id":"a\"b\\c\n","started":"2026-05-17 00:00:00 PDT","pid":)" + pid_text() +
                R"(,"parent_pid":)" + pid_text() + R"(,"mode":"m","session_id":"s","state":"caf)"
                "\xc3\xa9" R"(","project_history":[]})");
}

TEST(Perch, LivePairWritesExactlyTwoPerches) {
  suite::HomeDir home;
  fixtures::make_live_perch_pair(home.path(), "test-live");
  const fs::path veskery = home.path() / "veskery";
  EXPECT_EQ(entries(veskery), (std::set<std::string>{"test-live", "test-live-psyche"}));
  expect_bare_perch(veskery / "test-live");
  expect_bare_perch(veskery / "test-live-psyche");
  const std::string pids = R"(,"pid":)" + pid_text() + R"(,"parent_pid":)" + pid_text();
  EXPECT_EQ(info_of(veskery / "test-live"),
            R"({"vesk_id":"test-live","started":"2026-05-17 00:00:00 PDT")" + pids +
                R"(,"mode":"live","session_id":"test-session-live","state":"live","project_history":[]})");
  EXPECT_EQ(info_of(veskery / "test-live-psyche"),
            R"({"vesk_id":"test-live-psyche","started":"2026-05-17 00:00:00 PDT")" + pids +
                R"(,"mode":"psyche","session_id":"test-session-psyche","state":"psyche","project_history":[]})");
}

// A second call rewrites the two files and leaves the tool's spool alone.
TEST(Perch, SecondCallKeepsSpoolInPlace) {
  using Maker = void (*)(const fs::path&, std::string_view);
  // Both functions share one signature, so one loop can cover them. For the pair, the id is that
  // of the self perch, and only that perch is looked at.
  const std::pair<Maker, std::string_view> makers[] = {{fixtures::make_perch, "test-vesk"},
                                                        {fixtures::make_live_perch_pair, "test-live"}};
  for (const auto& [make, id] : makers) {
    suite::HomeDir home;
    make(home.path(), id);
    const fs::path perch = fixtures::perch_dir(home.path(), id);
    const std::string first_info = info_of(perch);
    fixtures::write_whole_file(perch / "spool.db", "spool bytes");
    // Stale content shows whether the second call truly empties the marker and does not just find
    // it present.
    fixtures::write_whole_file(perch / "ready", "stale");
    make(home.path(), id);
    EXPECT_EQ(fixtures::read_whole_file(perch / "spool.db"), "spool bytes") << id;
    EXPECT_EQ(fs::file_size(perch / "ready"), 0u) << id;
    // The same bytes come out again because the start time is fixed and the process id has not
    // changed.
    EXPECT_EQ(info_of(perch), first_info) << id;
  }
}

// The self perch is complete before the psyche perch is attempted, and the
// failure carries the system's error alone.
TEST(Perch, LivePairFailsOnPsycheWithSelfComplete) {
  suite::HomeDir home;
  fixtures::create_directories(home.path() / "veskery");
  // A plain file stands where the directory of the psyche perch is due, so that step fails with
  // "Not a directory", error 20 on Linux.
  fixtures::write_whole_file(home.path() / "veskery" / "test-live-psyche", "");
  try {
    fixtures::make_live_perch_pair(home.path(), "test-live");
    // FAIL returns from the test, so the check of the self perch after the catch runs only when
    // the failure was thrown.
    FAIL() << "psyche perch created over a file";
  } catch (const suite::Failure& failure) {
    EXPECT_STREQ(failure.message(), "Not a directory (os error 20)");
  }
  expect_bare_perch(home.path() / "veskery" / "test-live");
}

TEST(Perch, MakePerchUnderAFileFailsWithSystemErrorAlone) {
  suite::HomeDir home;
  // Here the parent itself is a file, so even the first perch cannot be made.
  fixtures::write_whole_file(home.path() / "veskery", "");
  try {
    fixtures::make_perch(home.path(), "test-vesk");
    FAIL() << "perch created under a file";
  } catch (const suite::Failure& failure) {
    EXPECT_STREQ(failure.message(), "Not a directory (os error 20)");
  }
}

}  // namespace
