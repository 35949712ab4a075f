#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "model/generator.h"
#include "model/input_classes.h"
#include "robustness/run/soak.h"

namespace {

// The default run of the generated case draws homes 0 to kDefaultExplore - 1
// of kDefaultSeed; the owners change no draw, only the pids written.
TEST(ModelInputClasses, TheDefaultRunDrawsEveryClass) {
  const model::Owners owners{100, 4194400};
  model::ClassCounts counts;
  for (unsigned i = 0; i < robustness::kDefaultExplore; ++i) {
    counts.add(model::generate(model::example_seed(robustness::kDefaultSeed, i), owners));
  }
  for (const model::InputClass& c : model::input_classes()) {
    EXPECT_GT(counts.count(c.name), 0u) << c.name << " is never drawn in the default run\n" << counts.text();
  }
}

TEST(ModelInputClasses, NamesAreUniqueAndTheCountKeepsItsWidth) {
  std::set<std::string_view> names;
  for (const model::InputClass& c : model::input_classes()) EXPECT_TRUE(names.insert(c.name).second) << c.name;
  model::ClassCounts counts;
  counts.add(model::generate(1, {100, 4194400}));
  const std::string text = counts.text();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    EXPECT_LE(end - start, 100u) << text;
    start = end + 1;
  }
}

// A class is read from the data: the plainest home holds only what it has.
TEST(ModelInputClasses, ReadFromTheExampleItself) {
  const auto object = [](std::vector<model::JsonText::Member> members) {
    model::JsonText text;
    text.members = std::move(members);
    return text;
  };
  model::Example e;
  e.home.sentinel = object({{"version", "\"1.10.9\""}});
  e.turns.emplace_back();
  e.turns[0].payload.members.push_back({"session_id", "\"s\""});
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(model::classes_of(e), (Names{"sentinel_below_own", "no_changelog", "no_perches"}));
  e.home.sentinel->members.push_back({"version", "\"1.10.10\""});
  e.home.perches.push_back(model::Perch{"p", true, false, object({{"mode", "\"live\""}, {"session_id", "\"s\""}})});
  EXPECT_EQ(model::classes_of(e), (Names{"sentinel_repeated_version", "no_changelog", "perch_of_the_session",
                                         "live_perch_of_the_session", "descriptor_without_started"}));
}

// A class a member's row names holds where that member is away from plain:
// in a home that is made, in any perch, in any turn.
TEST(ModelInputClasses, AMembersClassHoldsWhereItIsAwayFromPlain) {
  const auto holds = [](const model::Example& e, std::string_view name) {
    const auto names = model::classes_of(e);
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  model::Example e;
  e.turns.emplace_back();
  e.home.perches.push_back(model::Perch{"p", true, false, std::nullopt});
  e.home.leftovers = {"spool.db-journal"};
  EXPECT_TRUE(holds(e, "leftover_files"));
  EXPECT_FALSE(holds(e, "perch_with_marker"));
  e.home.perches.push_back(model::Perch{"q", true, false, std::nullopt});
  e.home.perches.back().marker = true;
  EXPECT_TRUE(holds(e, "perch_with_marker"));
  e.home.made = false;
  EXPECT_FALSE(holds(e, "leftover_files"));
  EXPECT_FALSE(holds(e, "echo_commune"));
  e.turns.back().echo_commune = true;
  EXPECT_TRUE(holds(e, "echo_commune"));
  e.turns.back().command = model::Command::mistyped;  // where the member means nothing
  EXPECT_FALSE(holds(e, "echo_commune"));
}

}  // namespace
