/*
 * Checks what the hook takes from its three JSON inputs: the recorded version, the payload on
 * stdin and a perch's descriptor. Members count only at the top level, and a text that is broken
 * anywhere is rejected as a whole, even when the wanted member came before the break. The inputs
 * include truncated, duplicated and very deeply nested ones.
 */
#include "vesk/json_members.h"

#include <gtest/gtest.h>

#include <string>

#include "vesk/payload.h"
#include "vesk/perch.h"
#include "vesk/sentinel.h"

namespace {

using namespace std::string_view_literals;
using Kind = vesk::SentinelReading::Kind;

TEST(VeskSentinelParse, KeepsOnlyAUsableVersion) {
  // The sv suffix on the row ending in NUL keeps that byte in the view, which a plain literal
  // would cut off. Without it the row would hold a usable sentinel.
  const struct {
    std::string_view bytes;
    Kind kind;
  } cases[] = {
      {R"({"version":"1.10.10"})", Kind::version},
      {" {\"version\" : \"1.10.9\", \"extra\": [1, {\"version\": 3}]}\n", Kind::version},
      {R"j({"version":"$(echo pwned)"})j", Kind::unusable},
      {"not-json-at-all-just-garbage", Kind::unusable},
      {"", Kind::unusable},
      {R"({"version":1})", Kind::unusable},
      {R"({"version":null})", Kind::unusable},
      {R"({"other":"1.10.9"})", Kind::unusable},
      {R"({"nested":{"version":"1.10.9"}})", Kind::unusable},
      {R"(["1.10.9"])", Kind::unusable},
      {R"("1.10.9")", Kind::unusable},
      {R"({"version":"1.10.9"} trailing)", Kind::unusable},
      {R"({"version":"1.10.9")", Kind::unusable},
      {R"({"version":"1.10.9","version":"1.10.10"})", Kind::unusable},  // ambiguous
      {"{\"version\":\"1.10.9\xff\"}", Kind::unusable},
      {"{\"version\":\"1.10.9\"}\0"sv, Kind::unusable},
      // The compact form, read without the parser, judges as the parser does.
      {R"({"version":"1.10.\u0039"})", Kind::version},
      {R"({"version":"1.10.9"}"})", Kind::unusable},
      {"{\"version\":\"1.10.9\t\"}", Kind::unusable},
      {R"({"version":""})", Kind::unusable},
      {R"({"version":"})", Kind::unusable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vesk::parse_sentinel(c.bytes).kind, c.kind) << c.bytes;
  }
  EXPECT_EQ(vesk::parse_sentinel(R"({"version":"1.10.9"})").version, "1.10.9");
  EXPECT_EQ(vesk::parse_sentinel(R"({"version":"1.10.\u0039"})").version, "1.10.9");
}

TEST(VeskPayloadParse, ReadsSessionAndStopFlag) {
  const auto full = vesk::parse_payload(R"({"session_id":"test-session","stop_hook_active":true})");
  EXPECT_EQ(full.session_id, "test-session");
  EXPECT_TRUE(full.stop_hook_active);
  // Only a top-level JSON true sets the flag; the string "true" and the number 1 do not.
  for (const char* not_active : {R"({"stop_hook_active":false})", R"({"stop_hook_active":"true"})",
                                 R"({"stop_hook_active":1})", R"([{"stop_hook_active":true}])", "{}"}) {
    EXPECT_FALSE(vesk::parse_payload(not_active).stop_hook_active) << not_active;
  }
  // The last text lacks its closing brace. Its session id is complete by then, but is dropped with
  // the rest.
  for (const char* no_session : {R"({"session_id":7})", R"({"x":{"session_id":"test-session"}})",
                                 R"([{"session_id":"test-session"}])", R"({"session_id":"test-session")"}) {
    EXPECT_EQ(vesk::parse_payload(no_session).session_id, "") << no_session;
  }
}

TEST(VeskJsonMembers, DeepNestingNeitherCrashesNorHides) {
  // Deep enough that a parser using a stack frame for each level would risk running out of stack.
  const std::size_t depth = 100000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  const auto payload = vesk::parse_payload(R"({"session_id":"s","deep":)" + nested + "}");
  EXPECT_EQ(payload.session_id, "s");
  // The same depth with nothing closed is no valid JSON, so the session id read before it must not
  // be kept.
  EXPECT_EQ(vesk::parse_payload(R"({"session_id":"s","deep":)" + std::string(depth, '[')).session_id, "");
  // Builds objects nested in the member a around the number 1: well formed, but with no version at
  // the top.
  const std::string objects = [&] {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "{\"a\":";
    return s + "1" + std::string(depth, '}');
  }();
  EXPECT_EQ(vesk::parse_sentinel(objects).kind, Kind::unusable);
  EXPECT_FALSE(vesk::parse_descriptor(std::string(depth, '{')).has_value());
}

// Members after a nested value are still top-level ones: each container
// that closes must bring the depth back.
TEST(VeskDescriptorParse, MembersAfterNestedValuesAreRead) {
  // In the second text the depth climbs to 5 at the empty object and must be back at 1 for
  // session_id to count. In the third a nested session_id comes first and must not be taken for
  // the real one.
  for (const char* text : {R"({"project_history":[],"session_id":"test-session","mode":"live"})",
                           R"({"project_history":[["a"],{"b":[1,{}]}],"session_id":"test-session","mode":"live"})",
                           R"({"meta":{"session_id":"other","mode":"x"},"session_id":"test-session","mode":"live"})"}) {
    const auto d = vesk::parse_descriptor(text);
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(d.has_value()) << text;
    EXPECT_EQ(d->session_id, "test-session") << text;
    EXPECT_EQ(d->mode, "live") << text;
  }
}

TEST(VeskDescriptorParse, GarbageIsSkippedNotGuessed) {
  // The member vesk_id is one the checks do not ask for, and it must not spoil the others.
  const auto d = vesk::parse_descriptor(R"({"vesk_id":"x","mode":"live","session_id":"test-session-live"})");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->mode, "live");
  EXPECT_EQ(d->session_id, "test-session-live");
  // Bytes that are no JSON, an object cut short and a member given twice: each gives no descriptor
  // at all, not one with some fields filled in.
  for (const char* garbage : {"\x89PNG\r\n", R"({"session_id":"a")", R"({"session_id":"a","session_id":"b"})"}) {
    EXPECT_FALSE(vesk::parse_descriptor(garbage).has_value()) << garbage;
  }
}

}  // namespace
