/*
 * Checks the text of the version change block: the pieces it must hold, how its placeholders are
 * filled, and the two marks that tell one transition from another. The last test compares the
 * printed canonical block with a reference file in the source tree, so a change of wording also
 * needs that file regenerated.
 */
#include "vesk/block.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "fixtures/file_io.h"

namespace {

TEST(VeskBlock, HoldsEveryRequiredPieceAndNoPlaceholder) {
  // The values are, in order, old version, new version, step count, old date and new date.
  const std::string block = vesk::render_block({"1.10.9", "1.10.10", 1, "2026-05-15", "2026-05-16"});
  // $CLAUDE_PLUGIN_ROOT is expected literally, as the renderer does not expand it.
  for (const char* piece : {"<tav-version-changelog>", "</tav-version-changelog>", "<old>1.10.9</old>",
                            "<new>1.10.10</new>", "<step_count>1</step_count>",
                            "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>",
                            "\"Yes, full changelog\"", "\"Yes, highlights only\"", "\"Skip\"",
                            "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md", "2026-05-15", "2026-05-16"}) {
    EXPECT_NE(block.find(piece), std::string::npos) << piece << "\n" << block;
  }
  for (const char* absent : {"{old}", "{new}", "{step_count}", "{old_date}", "{new_date}", "<event type="}) {
    EXPECT_EQ(block.find(absent), std::string::npos) << absent << "\n" << block;
  }
}

TEST(VeskBlock, UnknownDatesAndStepCountsAreWrittenOut) {
  const std::string block = vesk::render_block({"1.10.5", "1.10.10", 15, vesk::kUnknownDate, vesk::kUnknownDate});
  EXPECT_NE(block.find("<step_count>15</step_count>"), std::string::npos);
  EXPECT_NE(block.find("<old_date>unknown</old_date>"), std::string::npos);
  EXPECT_NE(block.find("<new_date>unknown</new_date>"), std::string::npos);
}

TEST(VeskBlock, SubstitutesInOnePass) {
  // Values never hold braces in the tool, but the renderer must not depend on that.
  const std::string block = vesk::render_block({"{new}", "{old}", 1, "{new_date}", "{step_count}"});
  // Replacing {old} and then {new} across the whole block would give <old>{old}</old>, because the
  // second pass would also hit the value just inserted.
  EXPECT_NE(block.find("<old>{new}</old>"), std::string::npos) << block;
  EXPECT_NE(block.find("<new>{old}</new>"), std::string::npos) << block;
  EXPECT_NE(block.find("<new_date>{step_count}</new_date>"), std::string::npos) << block;
}

// Delivery finds a queued block by these marks: every block for the
// transition holds both, whatever its counts, and no other block does.
TEST(VeskBlock, TransitionMarksSingleOutOneTransition) {
  const auto contains_marks = [](const std::string& block, std::string_view old_v, std::string_view new_v) {
    const auto marks = vesk::transition_marks(old_v, new_v);
    // One mark alone would also match a block that shares only the old or only the new version.
    return block.find(marks[0]) != std::string::npos && block.find(marks[1]) != std::string::npos;
  };
  const std::string block = vesk::render_block({"1.10.9", "1.10.10", 3, "2026-05-15", "unknown"});
  EXPECT_TRUE(contains_marks(block, "1.10.9", "1.10.10"));
  // Step count and dates are left out here, and the same marks still match.
  EXPECT_TRUE(contains_marks(vesk::render_block({"1.10.9", "1.10.10"}), "1.10.9", "1.10.10"));
  // These are near misses. 1.10.1 is a prefix of 1.10.10, so a mark without a closing delimiter
  // would match it; the others change the old version, swap the two, or add a pre-release to the
  // new one.
  for (const auto& [old_v, new_v] : {std::pair{"1.10.9", "1.10.1"}, std::pair{"1.10.1", "1.10.10"},
                                     std::pair{"1.10.10", "1.10.9"}, std::pair{"1.10.9", "1.10.10-rc.1"}}) {
    EXPECT_FALSE(contains_marks(block, old_v, new_v)) << old_v << " -> " << new_v;
  }
}

TEST(VeskBlock, CommittedReferenceMatchesThePrinter) {
  std::ostringstream printed;
  vesk::print_canonical_block_reason_for_reference(printed);
  const auto reference = fixtures::read_whole_file(std::filesystem::path(VC_SOURCE_DIR) / "tests" / "fixtures" /
                                                   "version_changelog_block_reference.txt");
  ASSERT_TRUE(reference.has_value()) << "regenerate: build/bin/print_canonical_block_reason_for_reference --write "
                                        "tests/fixtures/version_changelog_block_reference.txt";
  EXPECT_EQ(*reference, printed.str());
}

}  // namespace
