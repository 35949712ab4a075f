/*
 * Checks how a stream is cut down while it is read: StreamCapture keeps the first bytes up to a
 * limit, counts the total and judges whether the rest is white space. WhiteSpaceScan and
 * StreamSearch are also fed directly, in chunks that split characters, because a pipe may break
 * the stream anywhere. The last tests cover shown_output, which turns kept bytes and a total into
 * the text of a report.
 */
#include "runner/stream_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/shown_output.h"
#include "runner/stream_search.h"
#include "runner/white_space_scan.h"
#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

runner::CapturedStream capture(std::size_t limit, const std::vector<std::string>& chunks) {
  runner::StreamCapture capture(limit);
  for (const std::string& chunk : chunks) capture.add(chunk);
  return capture.take();
}

TEST(StreamCapture, KeepsAllOfAStreamWithinTheLimit) {
  // 3 + 0 + 5 bytes fill the limit exactly. Nothing lies beyond it, and an empty rest counts as
  // white space.
  const runner::CapturedStream stream = capture(8, {"abc", "", "defgh"});
  EXPECT_EQ(stream.kept, "abcdefgh");
  EXPECT_EQ(stream.total, 8u);
  EXPECT_TRUE(stream.rest_white_space);
}

TEST(StreamCapture, KeepsTheFirstBytesAndCountsTheRest) {
  // The limit falls inside the first chunk: the rest is "ef" and "ghij", 6 bytes, for a total of
  // 10.
  const runner::CapturedStream stream = capture(4, {"abcdef", "ghij"});
  EXPECT_EQ(stream.kept, "abcd");
  EXPECT_EQ(stream.total, 10u);
  EXPECT_FALSE(stream.rest_white_space);
}

// rest_white_space speaks only of the bytes after `kept`; the kept part is not judged by it.
struct RestCase {
  const char* name;
  std::vector<std::string> chunks;  // through a 4-byte limit
  std::string kept;
  bool rest_white_space;
};
using StreamCaptureRest = test_support::NamedRows<RestCase>;

TEST_P(StreamCaptureRest, JudgesEveryByteBeyondTheKeptPart) {
  const runner::CapturedStream stream = capture(4, GetParam().chunks);
  // Can be shorter than the limit. Of 20 20 E3 80 80 20, four bytes would end inside the
  // character, so two are kept and the other four are judged as the rest.
  EXPECT_EQ(stream.kept, GetParam().kept);
  EXPECT_EQ(stream.rest_white_space, GetParam().rest_white_space);
}

// U+3000 IDEOGRAPHIC SPACE is E3 80 80; U+200B ZERO WIDTH SPACE is no white space.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamCaptureRest,
    testing::Values(RestCase{"white_space", {"    ", std::string(1000, ' '), "\n\t"}, "    ", true},
                    RestCase{"letter_far_beyond", {"    ", std::string(1000, ' ') + "x"}, "    ", false},
                    // The limit falls inside a character: it moves to the rest whole.
                    RestCase{"character_split_by_the_limit", {"  \xE3\x80\x80 "}, "  ", true},
                    RestCase{"character_split_across_chunks", {"    \xE3", "\x80", "\x80 "}, "    ", true},
                    RestCase{"unfinished_at_the_end", {"    \xE3\x80"}, "    ", false},
                    RestCase{"ill_formed_byte", {"    ", " \xFF "}, "    ", false},
                    RestCase{"zero_width_space", {"    \xE2\x80\x8B"}, "    ", false}),
    test_support::row_name);

TEST(WhiteSpaceScan, AnyByteThatFailsDecidesForGood) {
  runner::WhiteSpaceScan scan;
  // C2 alone is the start of a character and counts as not white space until more arrives. With 85
  // it becomes U+0085, a white space, and the answer turns true; after the "x" no later blank can
  // turn it back.
  scan.feed(" \xC2");
  EXPECT_FALSE(scan.white_space_only());  // unfinished so far
  scan.feed("\x85\n");
  EXPECT_TRUE(scan.white_space_only());
  scan.feed("x");
  scan.feed("   ");
  EXPECT_FALSE(scan.white_space_only());
}

struct SearchCase {
  const char* name;
  std::vector<std::string> chunks;
  bool found;
};
using StreamSearchTest = test_support::NamedRows<SearchCase>;

// As a search in the whole stream decoded and lower-cased, whatever the chunks.
TEST_P(StreamSearchTest, FindsThePieceInTheLowerCasedStream) {
  // The piece is given in lower case already. An upper-case C3 89 in the stream is lowered to C3
  // A9 and so matches.
  runner::StreamSearch search("semv\xC3\xA9r");
  for (const std::string& chunk : GetParam().chunks) search.feed(chunk);
  EXPECT_EQ(search.found(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamSearchTest,
    testing::Values(SearchCase{"in_one_chunk", {"not a semv\xC3\xA9r version"}, true},
                    SearchCase{"upper_case", {"SEMV\xC3\x89R"}, true},
                    SearchCase{"split_across_chunks", {"xx SEM", "V", "\xC3", "\x89", "r"}, true},
                    SearchCase{"after_many_bytes", {std::string(1 << 20, '.'), "semv\xC3\xA9r"}, true},
                    SearchCase{"broken_by_an_ill_formed_byte", {"semv\xC3", "\xFFr"}, false},
                    SearchCase{"absent", {"semver", ""}, false}),
    test_support::row_name);

TEST(StreamCapture, HandsEveryByteToTheSearch) {
  // The match lies wholly beyond the 4 kept bytes, so it is found only if the capture passes on
  // what it drops.
  runner::StreamSearch search("needle");
  runner::StreamCapture capture(4, &search);
  capture.add("abcdef");
  capture.add("needle");
  EXPECT_EQ(capture.take().kept, "abcd");
  EXPECT_TRUE(search.found());
}

TEST(ShownOutput, AShortOutputIsShownWholeAndDecoded) {
  // The second argument is the stream's total. FF is not UTF-8 and is shown as U+FFFD, the bytes
  // EF BF BD.
  EXPECT_EQ(runner::shown_output("a\xFF", 2), "a\xEF\xBF\xBD");
  EXPECT_EQ(runner::shown_output("", 0), "");
}

TEST(ShownOutput, ALongOutputIsCutWithTheCountOfWhatIsNotShown) {
  const std::string bytes(runner::kShownBytes + 10, 'a');
  EXPECT_EQ(runner::shown_output(bytes, bytes.size()),
            std::string(runner::kShownBytes, 'a') + "\xE2\x80\xA6 (10 more bytes)");
  // Bytes the run did not keep count too.
  EXPECT_EQ(runner::shown_output("abc", 1'000'000'000), "abc\xE2\x80\xA6 (999999997 more bytes)");
}

TEST(ShownOutput, TheCutNeverSplitsACharacter) {
  // A cut at kShownBytes would keep only E3 of the three-byte character. It moves back one byte,
  // leaving 3 + 1 = 4 bytes uncounted in the text and named as not shown.
  const std::string bytes = std::string(runner::kShownBytes - 1, 'a') + "\xE3\x80\x80" + "b";
  EXPECT_EQ(runner::shown_output(bytes, bytes.size()),
            std::string(runner::kShownBytes - 1, 'a') + "\xE2\x80\xA6 (4 more bytes)");
}

}  // namespace
