// The perch scan on real directories: which perch is the session's own.

#include "vesk/perch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vesk/unique_fd.h"
#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "tests/vesk/home_state.h"

namespace {

namespace fs = std::filesystem;

// Checks, on real directories under a scratch home, which perch a search for a session id settles
// on. The tests lay out perches, spoil some of them, then call self_perch(), which runs
// vesk::find_self_perch over the listing; the last test walks a listing directly. Names are chosen
// so that a decoy sorting before the expected perch would win if it were wrongly accepted. gtest
// builds a new fixture for each test, so no perch carries over.
class PerchScan : public ::testing::Test {
 protected:
  const fs::path& home() const { return scratch_.path(); }
  fs::path descriptor(std::string_view id) const { return home() / "veskery" / std::string(id) / "info.json"; }
  // Opens a new listing on every call, so changes made to the perches between two calls are seen.
  // A nullopt means either no listing or no match.
  std::optional<std::string> self_perch(std::string_view session_id = "test-session",
                                        std::vector<std::string>* oversized = nullptr) const {
    const auto listing = vesk::PerchListing::open(home());
    if (!listing) return std::nullopt;
    return vesk::find_self_perch(*listing, session_id, oversized);
  }

  vesk_test::Home scratch_;
};

// A descriptor naming the session, padded to `size` bytes.
std::string padded_descriptor(std::size_t size) {
  // The head is 36 bytes and the closing quote and brace are 2, so a size of 100 gets 62 x's. A
  // size below 38 would wrap the unsigned subtraction.
  const std::string head = R"({"session_id":"test-session","pad":")";
  return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

TEST_F(PerchScan, FirstReadyMatchInNameOrderWins) {
  fixtures::make_perch(home(), "c-self");
  fixtures::make_perch(home(), "b-self");
  fixtures::make_perch(home(), "a-not-ready");
  fs::remove(home() / "veskery" / "a-not-ready" / "ready");
  // The wanted id is a prefix of this one and the name sorts first, so comparing prefixes would
  // pick it.
  fixtures::make_perch_for_session(home(), "0-other", "test-session-live");
  EXPECT_EQ(self_perch(), "b-self");
  EXPECT_EQ(self_perch(""), std::nullopt);
  EXPECT_EQ(self_perch("nobody"), std::nullopt);
}

TEST_F(PerchScan, DescriptorOverTheLimitIsSkipped) {
  fixtures::make_perch(home(), "a-huge");
  fixtures::make_perch(home(), "b-full");
  fixtures::write_whole_file(descriptor("a-huge"), padded_descriptor(vesk::kDescriptorLimit + 1));
  // Exactly at the limit still counts; one byte more does not.
  fixtures::write_whole_file(descriptor("b-full"), padded_descriptor(vesk::kDescriptorLimit));
  fixtures::make_perch(home(), "c-huge");
  fixtures::write_whole_file(descriptor("c-huge"), padded_descriptor(vesk::kDescriptorLimit + 1));
  std::vector<std::string> oversized;
  EXPECT_EQ(self_perch("test-session", &oversized), "b-full");
  EXPECT_EQ(oversized, std::vector<std::string>{"a-huge"}) << "only those met before the match";
  // The vector still holds a-huge from the scan before, yet a-huge is expected once: a scan must
  // not add to old results.
  EXPECT_EQ(self_perch("nobody", &oversized), std::nullopt);
  EXPECT_EQ(oversized, (std::vector<std::string>{"a-huge", "c-huge"}));
}

TEST_F(PerchScan, FifoDescriptorDoesNotBlock) {
  fixtures::make_perch(home(), "a-fifo");
  fixtures::make_perch(home(), "b-self");
  fs::remove(descriptor("a-fifo"));
  ASSERT_EQ(::mkfifo(descriptor("a-fifo").c_str(), 0644), 0);
  // Opening a FIFO for reading blocks until a writer comes, unless O_NONBLOCK is given.
  EXPECT_EQ(self_perch(), "b-self") << "no writer";
  // A writer that never writes: a blocking read would wait for it forever.
  const vesk::UniqueFd writer(::open(descriptor("a-fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  // The writer must stay open through the next scan, or the FIFO has no writer again.
  ASSERT_TRUE(writer);
  EXPECT_EQ(self_perch(), "b-self") << "an idle writer";
}

TEST_F(PerchScan, UnreadableDescriptorsAreSkipped) {
  for (const char* id : {"a-dir", "b-link", "c-garbage", "d-empty", "e-self"}) fixtures::make_perch(home(), id);
  fs::remove(descriptor("a-dir"));
  fs::create_directory(descriptor("a-dir"));
  fs::remove(descriptor("b-link"));
  // Following the link would reach a valid descriptor and make b-link win over e-self.
  fs::create_symlink(descriptor("e-self"), descriptor("b-link"));
  // Holds the right id as text but is not JSON, so a plain search of the bytes would match.
  fixtures::write_whole_file(descriptor("c-garbage"), "\x89PNG {\"session_id\":\"test-session\"}");
  fixtures::write_whole_file(descriptor("d-empty"), "");
  EXPECT_EQ(self_perch(), "e-self");
}

TEST_F(PerchScan, EscapedSessionIdInADescriptorMatches) {
  fixtures::make_perch_for_session(home(), "a-other", "test-session-live");
  fixtures::make_perch(home(), "b-escaped");
  fixtures::write_whole_file(descriptor("b-escaped"), R"({"mode":"listen","session_id":"test\u002Dsession"})");
  EXPECT_EQ(self_perch(), "b-escaped");
}

TEST_F(PerchScan, AmongManyPerchesTheFirstInNameOrderWins) {
  // Enough perches for the scan to spread over threads; the later of the two
  // matches is made first, so creation order does not decide.
  constexpr int kPerches = 2000;
  // Zero padding makes name order follow the numbers: unpadded, perch-1200 would sort before
  // perch-700.
  const auto id = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "perch-%04d", i);
    return std::string(name);
  };
  fixtures::make_perch(home(), id(1999));
  fixtures::make_perch(home(), id(1200));
  fixtures::make_perch(home(), id(700));  // matches, but is not ready
  fs::remove(home() / "veskery" / id(700) / "ready");
  for (int i = 0; i < kPerches; ++i) {
    if (i != 1999 && i != 1200 && i != 700) fixtures::make_perch_for_session(home(), id(i), "other-session-" + std::to_string(i));
  }
  // Repeated because thread timing may differ from run to run.
  for (int round = 0; round < 5; ++round) EXPECT_EQ(self_perch(), id(1200));
  // Oversized descriptors are told as a scan in name order meets them,
  // whichever thread read them.
  for (const int i : {5, 1100, 1500}) fixtures::write_whole_file(descriptor(id(i)), padded_descriptor(vesk::kDescriptorLimit + 1));
  for (int round = 0; round < 5; ++round) {
    std::vector<std::string> oversized;
    EXPECT_EQ(self_perch("test-session", &oversized), id(1200));
    // 1500 sorts after the match at 1200, so it goes unreported even if a thread read it.
    EXPECT_EQ(oversized, (std::vector<std::string>{id(5), id(1100)}));
  }
}

// A later pass over the same listing starts at the top again.
TEST_F(PerchScan, EveryPassOverAListingSeesEveryName) {
  for (const char* id : {"a", "b", "c"}) fixtures::create_directories(home() / "veskery" / id);
  const auto listing = vesk::PerchListing::open(home());
  ASSERT_TRUE(listing);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> names;
    // All three names are expected although the callback returns false, so false must not end the
    // walk.
    listing->for_each_name([&names](std::string_view name) {
      names.emplace_back(name);
      return false;
    });
    // Sorted because the order of the walk is not under test here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << "pass " << pass;
  }
}

}  // namespace
