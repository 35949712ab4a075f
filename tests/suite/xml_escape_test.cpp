/*
 * Runs suite::xml_escape over one table covering markup, control characters and ill-formed UTF-8,
 * comparing exact bytes.
 */
#include "suite/xml_escape.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  std::string_view text;
  std::string_view escaped;
};

TEST(XmlEscape, MarkupControlsAndIllFormedUtf8) {
  // 80 cannot follow F0, so F0 80 80 gives three replacements; E2 82 is a sound start cut short,
  // so it gives one. The NUL row states its length, as the view would otherwise end before it.
  const EscapeCase cases[] = {
      {"plain", "plain"},
      {"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
      {"tab\tline\ncr\r", "tab&#9;line&#10;cr&#13;"},
      {std::string_view("\0\x1b", 2), "\\u{00}\\u{1b}"},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"},
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf0\x80\x80" "A", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "A"},  // overlong: each byte on its own
      {"\xe2\x82" "A", "\xef\xbf\xbd" "A"},                               // truncated: one replacement
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},            // a surrogate
      {"end\xe2\x82", "end\xef\xbf\xbd"},
      {"\xef\xbf\xbf", "\xef\xbf\xbd"},  // U+FFFF is no XML character
  };
  for (const auto& c : cases) EXPECT_EQ(suite::xml_escape(c.text), c.escaped) << c.text;
}

}  // namespace
