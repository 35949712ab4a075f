#include <gtest/gtest.h>

#include <variant>

#include "model/describe.h"
#include "model/example_text.h"
#include "model/generator.h"

namespace {

std::string text_of(const model::Example& e) {
  std::string out = model::describe_home(e.home);
  for (const model::Turn& t : e.turns) out += "; " + model::describe_turn(t);
  for (const model::Turn& t : e.turns) out += t.payload.bytes() + "|";
  for (const model::Perch& p : e.home.perches) out += p.descriptor ? p.descriptor->bytes() + "|" : "none|";
  return out + (e.home.sentinel ? e.home.sentinel->bytes() : "");
}

// The text of an example reads back as the same example, in the process
// that reads it: the owner that ran it is written "$live".
TEST(ModelExampleText, ReadsBackAsTheSameExampleInAnotherProcess) {
  const model::Owners writer{100, 4194400}, reader{777, 4194400};
  for (std::uint64_t i = 0; i < 300; ++i) {
    const model::Example e = model::generate(model::example_seed(5, i), writer);
    const std::string text = model::example_text(e, writer);
    EXPECT_EQ(text.find("\"100\""), std::string::npos) << text;
    auto back = model::example_from_text(text, writer);
    ASSERT_TRUE(std::holds_alternative<model::Example>(back)) << std::get<std::string>(back);
    EXPECT_EQ(text_of(std::get<model::Example>(back)), text_of(e));
    auto elsewhere = model::example_from_text(text, reader);
    ASSERT_TRUE(std::holds_alternative<model::Example>(elsewhere));
    const auto& read = std::get<model::Example>(elsewhere).home.perches;
    for (std::size_t k = 0; k < read.size(); ++k) {
      const std::string* was = e.home.perches[k].descriptor ? e.home.perches[k].descriptor->value_of("pid") : nullptr;
      if (was && *was == "100") {
        ASSERT_NE(read[k].descriptor->value_of("pid"), nullptr);
        EXPECT_EQ(*read[k].descriptor->value_of("pid"), "777");
      }
    }
  }
}

// A person's short text: what it leaves out takes its default.
TEST(ModelExampleText, AnEditedTextMayBeShortAndABadOneSaysWhy) {
  const model::Owners owners{100, 4194400};
  auto short_one = model::example_from_text(
      R"({"home":{"sentinel":{"members":[["version","\"1.10.9\""]]}},"turns":[{"payload":{"raw":"{}"}}]})", owners);
  ASSERT_TRUE(std::holds_alternative<model::Example>(short_one));
  const model::Example& e = std::get<model::Example>(short_one);
  EXPECT_EQ(model::describe_home(e.home), "home {sentinel 1.10.9; no perches; no changelog}");
  EXPECT_EQ(model::describe_turn(e.turns.at(0)), "hook-idle {}");

  for (const char* bad : {"", "{}", R"({"home":{},"turns":[]})", R"({"home":{},"turns":[{"command":"hook-idel"}]})"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(model::example_from_text(bad, owners))) << bad;
  }
}

}  // namespace
