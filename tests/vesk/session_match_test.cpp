/*
 * Runs SessionMatcher over a table of session ids and JSON descriptors, building a new matcher for
 * each row. A match needs one top-level session_id string that equals the id once its escapes are
 * decoded.
 */
#include "vesk/session_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VeskSessionMatch, FindsTheSessionHoweverItIsSpelled) {
  // Raw literals keep their backslashes for the JSON reader, while the plain "tab\there" id holds
  // a real tab. The false rows cover longer ids that contain the wanted one, another key, an
  // array, a nested object, a repeated key and malformed text.
  const struct {
    std::string_view id, descriptor;
    bool matches;
  } cases[] = {
      {"test-session", R"({"mode":"listen","session_id":"test-session"})", true},
      {"test-session", R"({"session_id":"test\u002dsession"})", true},  // escaped in the descriptor
      {"test-session", R"({"session_id" : "test-session" })", true},
      {R"(a"b)", R"({"session_id":"a\"b"})", true},
      {R"(a\b)", R"({"session_id":"a\\b"})", true},
      {"tab\there", R"({"session_id":"tab\there"})", true},
      {"sesi\xc3\xb3n", R"({"session_id":"sesi\u00f3n"})", true},
      {"sesi\xc3\xb3n", "{\"session_id\":\"sesi\xc3\xb3n\"}", true},
      {"test-session", R"({"session_id":"test-session-live"})", false},
      {"test-session", R"({"session_id":"my-test-session"})", false},
      {"test-session", R"({"vesk_id":"test-session","session_id":"other"})", false},
      {"test-session", R"({"session_id":["test-session"]})", false},
      {"test-session", R"({"session_id":"test-session")", false},  // truncated
      {"test-session", R"({"session_id":"test-session","session_id":"test-session"})", false},
      {"test-session", R"({"nested":{"session_id":"test-session"}})", false},
      {R"(a"b)", R"({"session_id":"a"b"})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vesk::SessionMatcher(c.id).matches(c.descriptor), c.matches) << c.id << " in " << c.descriptor;
  }
}

}  // namespace
