/*
 * Feeds changelog blocks to model::read_block and checks both of its results: the versions and
 * step count of a good block, and the fault text of a bad one. The block helper builds a body that
 * is accepted as it stands, and most bad cases spoil it in one place through its arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/block.h"

namespace {

// The new version is fixed at 1.10.10. The extra text goes in just before the closing tag, so a
// case can add a repeated element or stray text to an otherwise whole block.
std::string block(const std::string& old_version, const std::string& steps, const std::string& extra = "") {
  return "<tav-version-changelog>\n<old>" + old_version + "</old>\n<new>1.10.10</new>\n<step_count>" + steps +
         "</step_count>\n<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>\n"
         "Offer \"Yes, full changelog\", \"Yes, highlights only\" or \"Skip\"; read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md" +
         extra + "\n</tav-version-changelog>";
}

TEST(ModelBlock, ReadsTheVersionsAndTheStepCount) {
  // The bare word init_signoff in the text is no fault; the case below with an EVENT element of
  // that type is.
  const model::BlockRead read = model::read_block(block("1.10.9", "12", " init_signoff"));
  EXPECT_FALSE(read.fault) << *read.fault;
  EXPECT_EQ(read.old_version, "1.10.9");
  EXPECT_EQ(read.new_version, "1.10.10");
  EXPECT_EQ(read.steps, 12u);
}

TEST(ModelBlock, NamesWhatIsWrong) {
  const struct {
    std::string body;
    const char* fault;
  } cases[] = {
      {block("1.10.9", "0"), "the step count \"0\", not a whole number from 1"},
      {block("1.10.9", "01"), "the step count \"01\", not a whole number from 1"},
      {block("1.10.9", "-1"), "the step count \"-1\", not a whole number from 1"},
      {block("1.10.9", "1", "<old>1.10.8</old>"), "<old> elements that disagree"},
      {block("1.10.9", "1", "<step_count>0</step_count>"), "<step_count> elements that disagree"},
      {block("1.10.9", "1", "{old_date}"), "the placeholder {old_date}"},
      {block("1.10.9", "1", "<EVENT TYPE=\"INIT_SIGNOFF\">"), "the init_signoff envelope"},
      {"<tav-version-changelog><old>1.10.9</old></tav-version-changelog>",
       "no <changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>"},
  };
  for (const auto& c : cases) {
    const model::BlockRead read = model::read_block(c.body);
    // Stops here when no fault was found, because the next line dereferences it.
    ASSERT_TRUE(read.fault) << c.fault;
    EXPECT_EQ(*read.fault, c.fault);
  }
}

}  // namespace
