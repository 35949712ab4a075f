/*
 * Checks the quoting of text on a small table: quotes, backslashes and control characters are
 * escaped, while valid UTF-8 beyond ASCII stays as it is.
 */
#include "toolkit/quote.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
  std::string_view text;
  std::string_view quoted;
};

TEST(Quote, EscapesQuotesBackslashesAndControls) {
  const QuoteCase cases[] = {
      {"plain", "\"plain\""},
      {"\"Skip\"", "\"\\\"Skip\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"line\nend", "\"line\\nend\""},
      {std::string_view("\0\x1b", 2), "\"\\0\\u{1b}\""},
      {"caf\xc3\xa9 \xe2\x80\x94", "\"caf\xc3\xa9 \xe2\x80\x94\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toolkit::quoted(c.text), c.quoted) << c.text;
}

}  // namespace
