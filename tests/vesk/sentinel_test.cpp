// The quiet path's one-read look at the sentinel, against the full read
// that judges everything it leaves alone.

#include "vesk/sentinel.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "fixtures/file_io.h"
#include "tests/vesk/home_state.h"

namespace {

using Kind = vesk::SentinelReading::Kind;

// Each test gets its own scratch home with no sentinel in it, so a test writes whatever it wants
// found there.
class SentinelAtOnce : public ::testing::Test {
 protected:
  const std::filesystem::path& home() const { return scratch_.path(); }
  std::filesystem::path sentinel() const { return vesk_test::sentinel_path(home()); }

  vesk_test::Home scratch_;
};

TEST_F(SentinelAtOnce, AMissingSentinelIsAFirstInstall) {
  // An empty optional means one read could not settle the matter; a missing file is a settled
  // answer and comes back as a reading.
  const auto reading = vesk::read_sentinel_at_once(home());
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->kind, Kind::missing);
}

TEST_F(SentinelAtOnce, AShortUsableSentinelIsItsVersion) {
  fixtures::write_whole_file(sentinel(), R"({"version":"1.10.10"})");
  const auto reading = vesk::read_sentinel_at_once(home());
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->kind, Kind::version);
  EXPECT_EQ(reading->version, "1.10.10");
}

// What one read cannot settle is left to read_sentinel, which still reads
// a version from a sentinel longer than the buffer.
TEST_F(SentinelAtOnce, AnythingElseIsLeftToTheFullRead) {
  // The spaces push the closing brace past the buffer: 20 bytes of text, kSentinelProbeSize
  // spaces, then the brace. The JSON stays valid, so the full read still finds 1.10.10.
  const std::string padded = R"({"version":"1.10.10")" + std::string(vesk::kSentinelProbeSize, ' ') + "}";
  const struct {
    const char* what;
    std::string bytes;
    Kind full;
  } cases[] = {
      {"longer than the buffer", padded, Kind::version},
      {"exactly the buffer", std::string(vesk::kSentinelProbeSize, ' '), Kind::unusable},
      {"not a version", R"({"version":"one"})", Kind::unusable},
      {"empty", "", Kind::unusable},
  };
  for (const auto& c : cases) {
    fixtures::write_whole_file(sentinel(), c.bytes);
    EXPECT_FALSE(vesk::read_sentinel_at_once(home())) << c.what;
    EXPECT_EQ(vesk::read_sentinel(home()).kind, c.full) << c.what;
  }
}

TEST_F(SentinelAtOnce, ADirectoryOrAFifoNeitherBlocksNorCounts) {
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(sentinel().c_str(), 0600), 0);
  EXPECT_FALSE(vesk::read_sentinel_at_once(home())) << "FIFO";
  // The path must be free first, as create_directory fails on an existing FIFO.
  std::filesystem::remove(sentinel());
  std::filesystem::create_directory(sentinel());
  EXPECT_FALSE(vesk::read_sentinel_at_once(home())) << "directory";
}

}  // namespace
