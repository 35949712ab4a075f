// What counts as a whole sentinel (sentinel_check.h): one complete object
// with a string version, nothing before or after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/sentinel.h"
#include "robustness/judging/sentinel_check.h"
#include "suite/home_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(WholeSentinel, IsOneCompleteObjectWithAStringVersion) {
  const suite::HomeDir home;
  // An empty optional marks text that must be refused: bytes after the object, an object cut
  // short, a numeric version, an array, or nothing at all. Further members and a final newline are
  // accepted.
  const struct {
    const char* text;
    std::optional<std::string> version;
  } cases[] = {
      {R"({"version":"1.10.9"})", "1.10.9"},
      {"{\"seen_at\":\"x\",\"version\":\"1.10.10\",\"by\":\"vesk\"}\n", "1.10.10"},
      {R"({"version":"1.10.9"}garbage)", std::nullopt},
      {R"({"version":"1.10)", std::nullopt},
      {R"({"version":1})", std::nullopt},
      {R"(["1.10.9"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    fixtures::write_sentinel_raw(home.path(), c.text);
    EXPECT_EQ(robustness::whole_sentinel_version(home.path()), c.version) << c.text;
  }
  // A missing file gives the same empty result as a malformed one, so the text for messages is
  // checked too, as it must tell that there is none.
  fs::remove(home.path() / fixtures::kSentinelName);
  EXPECT_EQ(robustness::whole_sentinel_version(home.path()), std::nullopt);
  EXPECT_EQ(robustness::sentinel_shown(home.path()), "no sentinel");
}

}  // namespace
