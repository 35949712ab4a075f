// Homes no hand-written case has seen: generated from a seed, each with a
// sequence of turns, every turn judged by the contract's model. The first
// example that fails is shrunk to a smallest one that fails the same way,
// which is then run once more, recorded, so that --keep-failed keeps its
// home and a replay script for each of its runs.

#include <string>

#include "model/describe.h"
#include "model/generator.h"
#include "model/shrink.h"
#include "robustness/cases/cases.h"
#include "robustness/run/example_run.h"
#include "robustness/run/soak.h"
#include "suite/case_context.h"
#include "suite/env_lock.h"
#include "toolkit/failure.h"

namespace robustness {

namespace {

// Each attempt runs a whole example; a few hundred bound the shrinking.
constexpr std::size_t kShrinkBudget = 400;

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

}  // namespace

void generated_homes_follow_the_contract() {
  suite::EnvLockGuard lock;
  const std::uint64_t seed = robustness_seed();
  const unsigned count = explore_count();
  suite::case_write("generated homes: seed " + std::to_string(seed) + ", " + std::to_string(count) +
                    " homes (" + kSeedVariable + ", " + kExploreVariable + ")\n");
  const model::Owners owners = example_owners();

  std::optional<model::Example> failing;
  std::optional<ExampleFailure> failure;
  std::uint64_t failing_seed = 0;
  std::size_t turns = 0;
  std::string head;
  {
    const suite::UnrecordedRuns unrecorded;
    for (unsigned i = 0; i < count && !failure; ++i) {
      failing_seed = model::example_seed(seed, i);
      model::Example example = model::generate(failing_seed, owners);
      turns += example.turns.size();
      failure = run_example(example);
      if (failure) failing = std::move(example);
    }
    if (!failure) {
      suite::case_write("generated homes: " + std::to_string(count) + " homes, " + std::to_string(turns) +
                        " turns, all as the contract allows\n");
      return;
    }
    const std::string what = failure->what;
    const model::Example small = model::shrink(
        *failing,
        [&](const model::Example& candidate) {
          const auto again = run_example(candidate);
          return again && again->what == what;
        },
        kShrinkBudget);
    const std::string prefix = "seed " + std::to_string(failing_seed) + ", shrunk from " +
                               counted(failing->home.perches.size(), "perch", "perches") + " and " +
                               counted(failing->turns.size(), "turn", "turns") + ": ";
    failing = small;
    head = prefix + describe(small);
  }
  // Once more, recorded, failing while its Stage stands.
  run_example(*failing, [&](const ExampleFailure& last) {
    toolkit::fail(head + " -> turn " + std::to_string(last.turn) + ": " + last.text);
  });
  toolkit::fail(head + " -> passed when run once more (a failure that depends on timing); first seen: turn " +
              std::to_string(failure->turn) + ": " + failure->text);
}

}  // namespace robustness
