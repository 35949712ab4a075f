/*
 * Feeds byte strings, some of them not valid UTF-8, to the quoting function and compares each
 * result with the exact text expected for it.
 */
#include "toolkit/quote_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

using QuoteCase = test_support::TextRow;

using QuoteBytes = test_support::NamedRows<QuoteCase>;

TEST_P(QuoteBytes, ShowsEveryByteSoItCanBeReadBack) { EXPECT_EQ(toolkit::quoted_bytes(GetParam().text), GetParam().expected); }

// The length 6 keeps the trailing NUL, which a string built from the bare literal would lose. The
// c1_control literal is split so that the digit 1 is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteBytes,
    testing::Values(QuoteCase{"plain", "abc", "\"abc\""},
                    QuoteCase{"escapes_of_quoted", std::string("\"\\\n\r\t\0", 6), "\"\\\"\\\\\\n\\r\\t\\0\""},
                    QuoteCase{"c0_control_and_del", "\x1b[31m\x7f", "\"\\u{1b}[31m\\u{7f}\""},
                    QuoteCase{"valid_utf8_kept", "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80\""},
                    QuoteCase{"not_utf8", "\xff\xfe", "\"\\xff\\xfe\""},
                    QuoteCase{"cut_sequence_at_end", "a\xE2\x80", "\"a\\xe2\\x80\""},
                    QuoteCase{"surrogate", "\xED\xA0\x80", "\"\\xed\\xa0\\x80\""},
                    QuoteCase{"c1_control", "\xC2\x9B" "1m", "\"\\u{9b}1m\""},
                    QuoteCase{"nbsp_kept", "\xC2\xA0", "\"\xC2\xA0\""}),
    test_support::row_name);

}  // namespace
