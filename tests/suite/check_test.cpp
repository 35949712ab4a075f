/*
 * Pins the exact wording with which the suite's checks fail. Each check is kept as a function and
 * run through failure_of, which turns a thrown failure into its message and a quiet return into
 * nothing, so one table can hold both outcomes. The later tests cover how long texts are cut,
 * first alone and then inside an equality failure.
 */
#include "suite/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// The message a check ends the scenario with, or nothing when it holds.
std::optional<std::string> failure_of(const std::function<void()>& check) {
  // Any other exception type passes through and fails the calling test, so a check cannot pass by
  // throwing the wrong thing.
  try {
    check();
  } catch (const toolkit::Failure& failure) {
    return failure.message();
  }
  return std::nullopt;
}

struct CheckCase {
  const char* label;
  std::function<void()> check;
  std::optional<std::string> message;
};

// Texts are shown in quotes with the line end escaped, which makes 1.10.10 with and without one
// tell apart; numbers are shown bare.
TEST(Check, EachKindFailsWithItsMessageOrHolds) {
  const CheckCase cases[] = {
      {"message check holds", [] { suite::check(true, "never shown"); }, std::nullopt},
      {"message check", [] { suite::check(false, "expected no stdout, got: x"); }, "expected no stdout, got: x"},
      {"bare check", [] { suite::bare_check(false, "output.status.success()"); },
       "assertion failed: output.status.success()"},
      {"bare check holds", [] { suite::bare_check(true, "x"); }, std::nullopt},
      {"equal texts", [] { suite::check_eq(std::string("a"), "a", "m"); }, std::nullopt},
      {"unequal texts", [] { suite::check_eq(std::string("1.10.10\n"), "1.10.10", "sentinel"); },
       "assertion `left == right` failed: sentinel\n  left: \"1.10.10\\n\"\n right: \"1.10.10\""},
      {"unequal numbers", [] { suite::check_eq(2, 1, "rows"); },
       "assertion `left == right` failed: rows\n  left: 2\n right: 1"},
      {"absent, no message", [] { suite::require(std::optional<int>()); }, "value was absent"},
      {"absent with message", [] { suite::require(std::optional<int>(), "sentinel missing"); }, "sentinel missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.check), c.message) << c.label;
}

TEST(Check, RequireGivesThePresentValue) {
  EXPECT_EQ(suite::require(std::optional<std::string>("body"), "spool body"), "body");
}

}  // namespace

namespace {

// A long text in a message: its first 4096 bytes, never half a character,
// then how many bytes were left out.
TEST(ShownText, LongTextsAreCutAfter4096BytesAtACharacterBoundary) {
  // After 4095 letters this character would fill bytes 4096 to 4098, so it is dropped whole and,
  // with the b, makes 4 bytes left out. After 4093 letters it ends exactly at byte 4096 and stays,
  // so only the b is left out.
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const struct {
    const char* label;
    std::string text;
    std::string shown;
  } cases[] = {
      {"short", "abc", "abc"},
      {"exactly the limit", std::string(4096, 'a'), std::string(4096, 'a')},
      {"one more", std::string(4097, 'a'), std::string(4096, 'a') + "\xE2\x80\xA6 (1 more bytes)"},
      {"a character across the cut", std::string(4095, 'a') + euro + "b",
       std::string(4095, 'a') + "\xE2\x80\xA6 (4 more bytes)"},
      {"a character ending at the cut", std::string(4093, 'a') + euro + "b",
       std::string(4093, 'a') + euro + "\xE2\x80\xA6 (1 more bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(toolkit::shown_text(c.text), c.shown) << c.label;
}

TEST(ShownText, AnEqualityFailureCutsBothTexts) {
  // 50000000 less the 4096 bytes shown leaves the 49995904 in the message. The note stands after
  // the closing quote, so it cannot be taken for part of the text.
  const std::string big(50'000'000, 's');
  const std::optional<std::string> message = failure_of([&] { suite::check_eq(big, std::string("x"), "unchanged"); });
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "assertion `left == right` failed: unchanged\n  left: \"" + std::string(4096, 's') +
                          "\"\xE2\x80\xA6 (49995904 more bytes)\n right: \"x\"");
}

}  // namespace
