/*
 * Checks the sentinel helpers against the bytes on disk. The write tests read back through
 * sentinel_bytes instead of read_sentinel, so a fault in the reader cannot hide one in the writer.
 * Within a test the rows share one home directory, so each write also has to replace what the row
 * before it left.
 */
#include "fixtures/sentinel.h"

#include <gtest/gtest.h>

#include "fixtures/file_io.h"
#include "suite/failure.h"
#include "suite/home_dir.h"

namespace {

std::optional<std::string> sentinel_bytes(const std::filesystem::path& home) {
  return fixtures::read_whole_file(home / "last-seen-version.json");
}

TEST(Sentinel, WritesTheCompactFormByteForByte) {
  struct Case {
    std::string_view version;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"1.10.9", R"({"version":"1.10.9"})"},
      {"1.10.10", R"({"version":"1.10.10"})"},
      {R"(1."9)", R"({"version":"1."9"})"},  // not escaped: the file is then not JSON
      {"", R"({"version":""})"},
  };
  suite::HomeDir home;
  for (const auto& c : cases) {
    fixtures::write_sentinel(home.path(), c.version);
    EXPECT_EQ(sentinel_bytes(home.path()), std::string(c.bytes)) << c.version;
  }
  fixtures::write_sentinel(home.path(), "1.10.9");
  // Twelve bytes up to the version's opening quote, six for 1.10.9 and two to close make 20, with
  // no line end.
  EXPECT_EQ(sentinel_bytes(home.path())->size(), 20u);
}

// Each second text is shorter than the first, so a write that did not truncate would leave a tail
// behind.
TEST(Sentinel, SecondWriteLeavesOnlyTheSecondContent) {
  suite::HomeDir home;
  fixtures::write_sentinel(home.path(), "1.10.10-a-long-pre-release");
  fixtures::write_sentinel_raw(home.path(), "{");
  EXPECT_EQ(sentinel_bytes(home.path()), "{");
  fixtures::write_sentinel_raw(home.path(), "garbage that is longer");
  fixtures::write_sentinel(home.path(), "1.10.5");
  EXPECT_EQ(sentinel_bytes(home.path()), R"({"version":"1.10.5"})");
}

// Empty text is a value, while text that is not UTF-8 reads like a missing file: ff cannot occur
// in UTF-8, and a final c3 lacks its second byte.
TEST(Sentinel, ReadGivesTheWholeTextOrAbsent) {
  suite::HomeDir home;
  EXPECT_EQ(fixtures::read_sentinel(home.path()), std::nullopt);
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"", std::string()},
      {" {\"version\": \"1.10.9\"}\n", std::string(" {\"version\": \"1.10.9\"}\n")},
      {"caf\xc3\xa9", std::string("caf\xc3\xa9")},
      {"\xff", std::nullopt},
      {"ok\xc3", std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) {
    fixtures::write_sentinel_raw(home.path(), bytes);
    EXPECT_EQ(fixtures::read_sentinel(home.path()), expected) << bytes;
  }
}

TEST(Sentinel, WriteIntoMissingDirectoryFailsWithSystemErrorAlone) {
  suite::HomeDir home;
  try {
    fixtures::write_sentinel(home.path() / "missing", "1.10.9");
    FAIL() << "write succeeded";
  } catch (const suite::Failure& failure) {
    EXPECT_STREQ(failure.message(), "No such file or directory (os error 2)");
  }
}

}  // namespace
