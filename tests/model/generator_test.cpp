/*
 * Checks how examples are made from a seed, how their turns are split into groups that start
 * together, and how a failing example is cut down. No real failure is run: each shrink test uses a
 * small predicate in its place and wraps it to tell shrink whether a candidate still fails the
 * same way. The example handed to shrink must satisfy that predicate to begin with. What the
 * predicate ignores should then be gone or plain in the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "model/describe.h"
#include "model/generator.h"
#include "model/shrink.h"

namespace {

// Uses descriptions alone, so two examples that are worded alike count as one in the set below.
std::string text_of(const model::Example& e) {
  std::string out = model::describe_home(e.home);
  for (const model::Turn& t : e.turns) out += "; " + model::describe_turn(t);
  return out;
}

TEST(ModelGenerator, TheSeedAloneGivesTheExample) {
  const model::Owners owners{100, 4194400};
  EXPECT_EQ(text_of(model::generate(7214, owners)), text_of(model::generate(7214, owners)));
  // Index 0 gives the seed itself, so the first example of a run is the one that seed gives on its
  // own.
  EXPECT_EQ(model::example_seed(7214, 0), 7214u);
  std::set<std::string> distinct;
  for (std::uint64_t i = 0; i < 50; ++i) distinct.insert(text_of(model::generate(model::example_seed(1, i), owners)));
  // A few repeats among the 50 are allowed: 46 different texts pass, 45 do not.
  EXPECT_GT(distinct.size(), 45u);
}

// Stop hooks and reminders start together; a mistyped word, or a turn
// whose own version only the tool knows, starts alone.
TEST(ModelGenerator, WhatStartsAtOnce) {
  model::Turn hook_at_once;
  hook_at_once.with_next = true;
  model::Turn remind;
  remind.command = model::Command::version_remind;
  remind.with_next = true;
  model::Turn mistyped;
  mistyped.command = model::Command::mistyped;
  model::Turn built_in = hook_at_once;
  // The variable is named but has no value, which is what sets this turn apart from hook_at_once;
  // with_next is still true in the copy.
  built_in.variables.push_back({"TAV_OVERRIDE_PKG_VERSION", std::nullopt});
  using Groups = std::vector<std::vector<std::size_t>>;
  // The last turn does not ask for company itself; it joins because the turn before it has
  // with_next set.
  EXPECT_EQ(model::turn_groups({hook_at_once, hook_at_once, model::Turn{}}), (Groups{{0, 1, 2}}));
  EXPECT_EQ(model::turn_groups({hook_at_once, remind, model::Turn{}}), (Groups{{0, 1, 2}}));
  EXPECT_EQ(model::turn_groups({remind, hook_at_once}), (Groups{{0, 1}}));
  // The flag on the first turn gives way when the next turn must start alone.
  EXPECT_EQ(model::turn_groups({hook_at_once, mistyped}), (Groups{{0}, {1}}));
  // The lone turn splits the list on both sides: turn 0 may not pull it in, and its own flag may
  // not pull in turn 2.
  EXPECT_EQ(model::turn_groups({hook_at_once, built_in, model::Turn{}}), (Groups{{0}, {1}, {2}}));
  // With nothing after it, a turn that asks to start with the next is simply a group of one.
  EXPECT_EQ(model::turn_groups({hook_at_once}), (Groups{{0}}));
}

// A failure that needs one perch named q and one hook-idle turn shrinks to
// exactly those, whatever else the example held.
TEST(ModelShrink, KeepsOnlyWhatTheFailureNeeds) {
  const model::Owners owners{100, 4194400};
  // Holds when some perch has a descriptor and some turn is hook_idle. The two need nothing from
  // each other, so one of each is the least that still fails.
  const auto fails = [](const model::Example& e) {
    const bool perch = std::any_of(e.home.perches.begin(), e.home.perches.end(),
                                   [](const model::Perch& p) { return p.descriptor.has_value(); });
    const bool hook = std::any_of(e.turns.begin(), e.turns.end(),
                                  [](const model::Turn& t) { return t.command == model::Command::hook_idle; });
    return perch && hook;
  };
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    const model::Example e = model::generate(seed, owners);
    // Shrinking starts from an example that fails, so seeds whose example lacks either part are
    // passed over.
    if (!fails(e)) continue;
    const model::Example small =
        model::shrink(e, [&](const model::Example& c) { return fails(c) ? model::Attempt::fails_the_same_way : model::Attempt::other; },
                      {2000, [] { return false; }, owners})
            .example;
    // These two are ASSERTs because the checks below index the first perch. Its descriptor can be
    // read without a test, since the predicate accepts no example without one.
    ASSERT_EQ(small.home.perches.size(), 1u) << text_of(e);
    ASSERT_EQ(small.turns.size(), 1u) << text_of(e);
    EXPECT_LE(small.home.perches[0].descriptor->members.size(), 8u) << "only the fixture's members are kept: " << text_of(small);
    EXPECT_EQ(small.home.perches[0].id.size(), 1u) << text_of(small);
  }
}

// A spool there before the first turn keeps only the rows the failure needs.
TEST(ModelShrink, ASpoolKeepsOnlyTheRowsAFailureNeeds) {
  const model::Owners owners{100, 4194400};
  const std::string needed = "version-change 1.10.8 1.10.9";
  // Matches the whole row exactly, so a candidate in which this row was shortened or altered no
  // longer fails.
  const auto fails = [&](const model::Example& e) {
    return std::any_of(e.home.perches.begin(), e.home.perches.end(), [&](const model::Perch& p) {
      return std::find(p.spool.begin(), p.spool.end(), needed) != p.spool.end();
    });
  };
  model::Example e;
  e.turns.emplace_back();
  e.home.perches.emplace_back().id = "test-vesk";
  // The needed row sits between two others, so rows must go both before and after it.
  e.home.perches[0].spool = {"user", needed, "peer-7 1.10.9 1.10.10"};
  const model::Example small =
      model::shrink(e, [&](const model::Example& c) { return fails(c) ? model::Attempt::fails_the_same_way : model::Attempt::other; },
                    {2000, [] { return false; }, owners})
          .example;
  ASSERT_EQ(small.home.perches.size(), 1u);
  EXPECT_EQ(small.home.perches[0].spool, std::vector<std::string>{needed});
}

// The turn's other inputs, when a failure needs none of them, shrink away:
// variables dropped, streams pipes again, the payload as written, an odd
// session id back to the fixtures' own.
TEST(ModelShrink, TheTurnsOtherInputsGoWhenNotNeeded) {
  const model::Owners owners{100, 4194400};
  model::Example e;
  e.home.perches.push_back(model::Perch{"p", true, false, std::nullopt});
  model::JsonText descriptor;
  // The raw literal keeps the escape as written, six characters from the backslash on, while the
  // payload below spells the same letter directly. Both are the same string once read as JSON.
  descriptor.members = {{"session_id", R"("t\u00e9st")"}};
  e.home.perches[0].descriptor = descriptor;
  model::Turn t;
  t.payload.members = {{"session_id", "\"tést\""}};
  t.variables = {{"VESK_SKIP_RESUME", "1"}, {"TAV_OVERRIDE_PKG_VERSION", std::nullopt}};
  // From here each input is moved off its plain value, so the checks at the end cannot pass unless
  // shrink has put it back.
  t.input = model::StreamEnd::held_open;
  t.errors = model::StreamEnd::reader_gone;
  t.bom = t.not_utf8 = true;
  t.payload_size = 70000;
  e.turns = {t};
  // Asks only that the payload has a session_id, not what it says, which leaves shrink free to
  // replace the odd value. The tests for empty lists come before each index, as a candidate may
  // have lost all its turns or perches.
  const auto fails = [](const model::Example& c) {
    return !c.turns.empty() && c.turns[0].command == model::Command::hook_idle &&
           c.turns[0].payload.value_of("session_id") && !c.home.perches.empty() && c.home.perches[0].descriptor;
  };
  const model::Example small =
      model::shrink(e, [&](const model::Example& c) { return fails(c) ? model::Attempt::fails_the_same_way : model::Attempt::other; },
                    {2000, [] { return false; }, owners})
          .example;
  // This refers into small, which must stay alive for the checks below; at() throws if no turn was
  // left.
  const model::Turn& plain = small.turns.at(0);
  EXPECT_TRUE(plain.variables.empty());
  EXPECT_EQ(plain.input, model::StreamEnd::pipe);
  EXPECT_EQ(plain.errors, model::StreamEnd::pipe);
  EXPECT_FALSE(plain.bom || plain.not_utf8);
  EXPECT_EQ(plain.payload_size, 0u);
  // The member stays because the predicate needs it, but its value has become the plain
  // test-session.
  EXPECT_EQ(model::describe_turn(plain), R"(hook-idle {"session_id":"test-session"})");
}

}  // namespace
