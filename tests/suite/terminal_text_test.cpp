/*
 * Passes rows of text through suite::terminal_safe and compares each whole result, then checks
 * that a string stream is not taken for a terminal.
 */
#include "suite/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

using TerminalCase = test_support::TextRow;
using TerminalSafe = test_support::NamedRows<TerminalCase>;

TEST_P(TerminalSafe, EscapesEveryControlButLineFeedAndTab) {
  EXPECT_EQ(suite::terminal_safe(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSafe,
    testing::Values(TerminalCase{"line_feed_and_tab_kept", "a\tb\nc", "a\tb\nc"},
                    TerminalCase{"escape_sequence", "\x1b[2J\x1b]0;t\x07", "\\u{1b}[2J\\u{1b}]0;t\\u{07}"},
                    TerminalCase{"carriage_return", "ok\rFAILED", "ok\\u{0d}FAILED"},
                    TerminalCase{"nul_and_del", std::string("\0\x7f", 2), "\\u{00}\\u{7f}"},
                    TerminalCase{"c1_character", "\xC2\x9B" "1m", "\\u{9b}1m"},
                    TerminalCase{"c1_byte_outside_a_sequence", "\x9B" "1m", "\\x9b1m"},
                    TerminalCase{"other_text_kept", "caf\xC3\xA9 \xE2\x80\xA6 \xC2\xA0", "caf\xC3\xA9 \xE2\x80\xA6 \xC2\xA0"},
                    TerminalCase{"ill_formed_bytes_kept", "\xFF\xE3\xA0", "\xFF\xE3\xA0"},
                    TerminalCase{"c1_byte_in_an_ill_formed_sequence", "\xE3\x80", "\xE3\\x80"}),
    test_support::row_name);

TEST(IsTerminal, OnlyTheProcessStreamsCanBe) {
  std::ostringstream stream;
  EXPECT_FALSE(suite::is_terminal(stream));
}

}  // namespace
