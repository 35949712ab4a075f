// Homes no hand-written case has seen: generated from a seed, each with a
// sequence of turns, every turn judged by the contract's model. The first
// example that fails is shrunk to a smallest one that fails the same turn
// the same way, which is then run once more, recorded, so that
// --keep-failed keeps its home and a replay script for each of its runs.
// The whole case keeps to a wall-time budget.

#include <chrono>
#include <string>

#include "model/describe.h"
#include "model/generator.h"
#include "model/shrink.h"
#include "robustness/cases/case.h"
#include "robustness/run/example_run.h"
#include "robustness/run/exploration_pace.h"
#include "robustness/run/soak.h"

namespace robustness {

namespace {

using Clock = std::chrono::steady_clock;

// Each attempt runs a whole example; a few hundred bound the shrinking.
constexpr std::size_t kShrinkAttempts = 400;

std::string describe(const model::Example& example) {
  std::string out = model::describe_home(example.home);
  for (std::size_t i = 0; i < example.turns.size(); ++i) {
    out += "; turn " + std::to_string(i + 1) + ": " + model::describe_turn(example.turns[i]);
    if (model::starts_with_next(example.turns, i)) out += " (at once with the next)";
  }
  return out;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string size_of(const model::Example& example) {
  return counted(example.home.perches.size(), "perch", "perches") + " and " +
         counted(example.turns.size(), "turn", "turns");
}

// The wall-time budget, and how long the last example took, so that no
// example is started that would run past the end.
class Budget {
 public:
  explicit Budget(std::chrono::seconds total) : total_(total), end_(Clock::now() + total) {}

  std::optional<ExampleFailure> run(const model::Example& example) {
    const auto start = Clock::now();
    auto failure = run_example(example);
    last_ = Clock::now() - start;
    return failure;
  }
  bool room_for_another() const { return Clock::now() + last_ < end_; }
  long long seconds() const { return total_.count(); }

 private:
  std::chrono::seconds total_;
  Clock::time_point end_;
  Clock::duration last_{};
};

// Where the candidate fails the turn the first failure was at, the same way.
model::Attempt compare(const std::optional<ExampleFailure>& again, const model::Example& candidate,
                       const ExampleFailure& first, std::size_t first_origin) {
  if (!again) return model::Attempt::other;
  if (again->timed_out) return model::Attempt::timed_out;
  const bool same_turn = candidate.turns[again->turn - 1].origin == first_origin;
  return same_turn && again->what == first.what && again->way == first.way ? model::Attempt::fails_the_same_way
                                                                           : model::Attempt::other;
}

}  // namespace

void generated_homes_follow_the_contract() {
  suite::EnvLockGuard lock;
  const std::uint64_t seed = robustness_seed();
  const unsigned count = explore_count();
  const suite::Shard shard = suite::case_shard();
  Budget budget(explore_budget(count));
  std::string shard_words;
  if (shard.total > 1) {
    shard_words = ", shard " + std::to_string(shard.index + 1) + " of " + std::to_string(shard.total) + " (home i where i mod " +
                  std::to_string(shard.total) + " is " + std::to_string(shard.index) + ")";
  }
  suite::case_write("generated homes: seed " + std::to_string(seed) + ", " + std::to_string(count) + " homes" +
                    shard_words + ", within " + std::to_string(budget.seconds()) + " s (" + kSeedVariable + ", " +
                    kExploreVariable + ", " + kBudgetVariable + ")\n");
  const model::Owners owners = example_owners();

  std::optional<model::Example> failing;
  std::optional<ExampleFailure> failure;
  std::uint64_t failing_seed = 0;
  std::size_t turns = 0, homes = 0;
  std::string head;
  {
    const suite::UnrecordedRuns unrecorded;
    const ExplorationPace pace;
    unsigned i = 0;
    for (; i < count && !failure; ++i) {
      if (!suite::in_shard(i, shard)) continue;
      if (!budget.room_for_another()) break;
      failing_seed = model::example_seed(seed, i);
      model::Example example = model::generate(failing_seed, owners);
      turns += example.turns.size();
      ++homes;
      failure = budget.run(example);
      if (failure) failing = std::move(example);
    }
    pace.report(homes, turns);
    if (!failure) {
      if (i < count) {
        suite::case_write("generated homes: generation cut short by the time budget of " +
                          std::to_string(budget.seconds()) + " s at home " + std::to_string(i) + " of " +
                          std::to_string(count) + "; ");
      } else {
        suite::case_write("generated homes: ");
      }
      suite::case_write(std::to_string(homes) + " homes, " + std::to_string(turns) +
                        " turns, all as the contract allows\n");
      return;
    }
    const ExampleFailure first = *failure;
    const std::size_t first_origin = failing->turns[first.turn - 1].origin;
    const model::Shrunk small = model::shrink(
        *failing,
        [&](const model::Example& candidate) {
          auto again = budget.run(candidate);
          const model::Attempt verdict = compare(again, candidate, first, first_origin);
          if (verdict == model::Attempt::fails_the_same_way) failure = std::move(again);
          return verdict;
        },
        {kShrinkAttempts, [&] { return !budget.room_for_another(); }, owners});
    head = "seed " + std::to_string(failing_seed) + ", shrunk from " + size_of(*failing);
    if (!small.cut_short.empty()) {
      head += " (shrinking cut short: " + small.cut_short + ", at " + size_of(small.example) + ")";
    }
    head += ": " + describe(small.example);
    failing = small.example;
    if (!budget.room_for_another()) {
      toolkit::fail(head + " -> not run once more: the time budget of " + std::to_string(budget.seconds()) +
                    " s is spent; as last seen: turn " + std::to_string(failure->turn) + ": " + failure->text);
    }
  }
  // Once more, recorded, failing while its Stage stands.
  run_example(*failing, [&](const ExampleFailure& last) {
    toolkit::fail(head + " -> turn " + std::to_string(last.turn) + ": " + last.text);
  });
  toolkit::fail(head + " -> passed when run once more (a failure that depends on timing); first seen: turn " +
                std::to_string(failure->turn) + ": " + failure->text);
}

}  // namespace robustness
