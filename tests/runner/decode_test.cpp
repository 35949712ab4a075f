/*
 * Pins down how raw bytes become text: decoding with replacement of ill-formed UTF-8, trimming
 * white space, finding where bytes can be cut, and lower-casing. Most of the cases are tables of
 * named rows fed to parameterised tests. The functions have to agree with each other: validity
 * goes with decoding that changes nothing, and the white space test goes with decoding followed by
 * trimming.
 */
#include "runner/decode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

using DecodeCase = test_support::TextRow;
using DecodeTest = test_support::NamedRows<DecodeCase>;

TEST_P(DecodeTest, ReplacesEachMaximalIllFormedSubsequence) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(runner::decode_utf8(c.text), c.expected);
  // A replacement alters the bytes, so unchanged output means valid input. A U+FFFD already
  // present in the text is itself well-formed.
  EXPECT_EQ(runner::is_valid_utf8(c.text), c.text == c.expected);
}

// The number of replacements is the point: 80 can never follow F0, so F0 80 80 gives three, while
// E2 82 is a proper start of a longer character and gives one. The "A" is a separate literal
// because a hex escape would otherwise take it in as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(DecodeCase{"overlong_four_byte_lead", "\xF0\x80\x80" "A", kFffd + kFffd + kFffd + "A"},
                    DecodeCase{"truncated_three_byte", "\xE2\x82" "A", kFffd + "A"},
                    DecodeCase{"overlong_two_byte", "\xC0\xAF", kFffd + kFffd},
                    DecodeCase{"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                    DecodeCase{"truncated_at_end", "x\xE2\x82", "x" + kFffd},
                    DecodeCase{"lone_trail_bytes", "\x80\xBF", kFffd + kFffd},
                    DecodeCase{"valid", "h\xC3\xA9llo \xE2\x86\x92 \xF0\x9D\x84\x9E", "h\xC3\xA9llo \xE2\x86\x92 \xF0\x9D\x84\x9E"},
                    DecodeCase{"nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)},
                    DecodeCase{"empty", "", ""}),
    test_support::row_name);

using TrimCase = test_support::TextRow;
using TrimTest = test_support::NamedRows<TrimCase>;

TEST_P(TrimTest, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(runner::trim_white_space(GetParam().text), GetParam().expected);
}

// White space is meant in the Unicode sense: U+0085, U+00A0 and U+3000 go, but the zero width
// space U+200B lacks that property and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    testing::Values(TrimCase{"ascii", " \t\n\r\v\fa b\n", "a b"},
                    TrimCase{"next_line_and_no_break_space", "\xC2\x85" "a\xC2\xA0", "a"},
                    TrimCase{"ideographic_space", "\xE3\x80\x80x\xE3\x80\x80", "x"},
                    TrimCase{"inner_kept", "\xE3\x80\x80" "a \xC2\xA0 b\xE3\x80\x80", "a \xC2\xA0 b"},
                    TrimCase{"replacement_character_kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                    TrimCase{"zero_width_space_kept", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
                    TrimCase{"only_white_space", "\n\xC2\x85\xE3\x80\x80 ", ""},
                    TrimCase{"empty", "", ""}),
    test_support::row_name);

TEST(DisplayForm, ShowsAPathThatIsNotUtf8WithReplacementCharacters) {
  EXPECT_EQ(runner::display_form("/home/veskery/orphan\xff"), "/home/veskery/orphan" + kFffd);
  EXPECT_EQ(runner::display_form("/home/veskery/caf\xC3\xA9"), "/home/veskery/caf\xC3\xA9");
}

struct PrefixCase {
  const char* name;
  std::string bytes;
  // How many leading bytes can be decoded now, without waiting for more.
  std::size_t complete;
};
using CompletePrefixTest = test_support::NamedRows<PrefixCase>;

// Cut there, the two parts decode as the whole does.
TEST_P(CompletePrefixTest, LeavesOutOnlyAnUnfinishedLastCharacter) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(runner::complete_prefix_length(c.bytes), c.complete);
}

// In "a\xE3\x80" a third byte could still complete the character, so only 1 byte is ready. In
// "a\xED\xA0" none could, since ED allows a second byte only up to 9F, so all 3 are.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompletePrefixTest,
    testing::Values(PrefixCase{"empty", "", 0}, PrefixCase{"ascii", "ab", 2},
                    PrefixCase{"complete_three_byte", "a\xE3\x80\x80", 4},
                    PrefixCase{"one_of_three", "a\xE3", 1}, PrefixCase{"two_of_three", "a\xE3\x80", 1},
                    PrefixCase{"three_of_four", "a\xF0\x9D\x84", 1},
                    PrefixCase{"two_of_two_then_lead", "\xC2\xA0\xC2", 2},
                    // Ill-formed already: no later byte can mend it, so it stays.
                    PrefixCase{"bad_second_byte", "a\xE0\x80", 3}, PrefixCase{"lone_trail", "a\x80", 2},
                    PrefixCase{"byte_that_starts_nothing", "a\xFF", 2},
                    PrefixCase{"surrogate_start", "a\xED\xA0", 3}),
    test_support::row_name);

TEST(WhiteSpaceOnly, TrueExactlyWhenDecodingAndTrimmingLeaveNothing) {
  for (const std::string bytes : {"", " \t\n", "\xC2\x85\xE3\x80\x80"}) EXPECT_TRUE(runner::is_white_space_only(bytes));
  // E3 80 is U+3000 without its last byte: it decodes to a replacement character, which is not
  // white space.
  for (const std::string bytes : {" x ", "\xE3\x80", "\xFF", "\xE2\x80\x8B"}) EXPECT_FALSE(runner::is_white_space_only(bytes));
}

TEST(LowerCase, FullMappingUsesTheRootLocale) {
  EXPECT_EQ(runner::to_lower_full("SemVer"), "semver");
  EXPECT_EQ(runner::to_lower_full("SEMVER"), "semver");
  EXPECT_EQ(runner::to_lower_full("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  // U+0130 lower-cases to i followed by U+0307 in full mapping, to plain i in
  // Turkish: neither a simple mapping nor a locale slips through.
  EXPECT_EQ(runner::to_lower_full("\xC4\xB0"), "i\xCC\x87");
}

TEST(LowerCase, AsciiOnlyLeavesOtherLettersAlone) {
  // Both bytes of É lie outside ASCII and stay, while the Z after them is still lowered.
  EXPECT_EQ(runner::to_lower_ascii("SemVer \xC3\x89Z"), "semver \xC3\x89z");
}

}  // namespace
