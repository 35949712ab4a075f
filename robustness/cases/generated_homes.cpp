// Homes no hand-written case has seen: generated from a seed, each with a
// sequence of turns, every turn judged by the contract's model. The first
// example that fails is shrunk to a smallest one that fails the same turn
// the same way, which is then run once more, recorded, so that
// --keep-failed keeps its home and a replay script for each of its runs.
// The whole case keeps to a wall-time budget.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "model/describe.h"
#include "model/example_text.h"
#include "model/generator.h"
#include "model/input_classes.h"
#include "model/shrink.h"
#include "robustness/cases/case.h"
#include "robustness/run/example_memory.h"
#include "robustness/run/example_run.h"
#include "robustness/run/exploration_pace.h"
#include "robustness/run/soak.h"
#include "suite/case_context.h"
#include "tool/run.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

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

// The wall-time budget, and how long the slowest example so far took, so
// that no example is started that would run past the end as slowly: once a
// run has hung until its time limit, no candidate and no last run is
// started that could not hang as long within the budget, whatever ran
// faster in between.
class Budget {
 public:
  explicit Budget(std::chrono::seconds total) : total_(total), end_(Clock::now() + total) {}

  std::optional<ExampleFailure> run(const model::Example& example, WaitedTurns* waited = nullptr) {
    const auto start = Clock::now();
    auto failure = run_example(example, machine_, spools_, nullptr, waited);
    slowest_ = std::max(slowest_, Clock::now() - start);
    return failure;
  }
  bool room_for_another() const { return Clock::now() + slowest_ < end_; }
  long long seconds() const { return total_.count(); }
  MachineWrites& machine() { return machine_; }
  ToolShapedSpools& spools() { return spools_; }

 private:
  std::chrono::seconds total_;
  Clock::time_point end_;
  Clock::duration slowest_{};
  MachineWrites machine_;  // one fanotify group for all the examples: a group costs a wait when it goes
  ToolShapedSpools spools_;  // each twin turn run once for all the examples
};

// Before any example has run, nothing tells how long one takes: the first
// is started all the same, and where one run of it could hang past the
// budget the case says so.
void say_when_one_run_outlasts(const Budget& budget) {
  const std::chrono::seconds limit = tool::run_time_limit();
  if (limit.count() < budget.seconds()) return;
  suite::case_write("generated homes: the time budget of " + std::to_string(budget.seconds()) +
                    " s is not longer than one run's time limit of " + std::to_string(limit.count()) +
                    " s: a first home that hangs ends the case past it\n");
}

// Where the candidate fails the turn the first failure was at, the same way.
model::Attempt compare(const std::optional<ExampleFailure>& again, const model::Example& candidate,
                       const ExampleFailure& first, std::size_t first_origin) {
  if (!again) return model::Attempt::other;
  if (again->timed_out) return model::Attempt::timed_out;
  const bool same_turn = candidate.turns[again->turn - 1].origin == first_origin;
  return same_turn && again->what == first.what && again->way == first.way ? model::Attempt::fails_the_same_way
                                                                           : model::Attempt::other;
}

// The one line that runs exactly this saved example again, with no
// generation and no shrinking, in the environment of this run.
std::string rerun_line(const std::filesystem::path& example) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return std::string(kExampleVariable) + "=" + toolkit::quoted(example.native()) + " " +
         toolkit::quoted(ec ? std::string("version_changelog_robustness") : self.native()) +
         " --exact generated_homes_follow_the_contract";
}

// VESK_ROBUSTNESS_EXAMPLE: that example alone, recorded.
void replay(const std::string& file, const model::Owners& owners) {
  const std::optional<std::string> text = ExampleMemory::text_of(file);
  if (!text) toolkit::fail(std::string(kExampleVariable) + ": cannot read an example from " + toolkit::quoted(file));
  auto parsed = model::example_from_text(*text, owners);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    toolkit::fail(std::string(kExampleVariable) + ": " + toolkit::quoted(file) + " is no example: " + *error);
  }
  const model::Example& example = std::get<model::Example>(parsed);
  const std::string head = "the example in " + file + ": " + describe(example);
  suite::case_write("generated homes: " + head + "\n");
  MachineWrites machine;
  ToolShapedSpools spools;
  run_example(example, machine, spools, [&](const ExampleFailure& last) {
    throw_under(last.rules, head + " -> turn " + std::to_string(last.turn) + ": " + last.text);
  });
  suite::case_write("generated homes: the example passes\n");
}

struct Found {
  model::Example example;
  ExampleFailure failure;
  std::string head;  // what the failure message begins with
};

// The saved examples first, each run once; one that passes counts a pass.
std::optional<Found> try_saved(const ExampleMemory& memory, Budget& budget, const model::Owners& owners) {
  const std::vector<std::filesystem::path> saved = memory.saved();
  unsigned passing = 0, dropped = 0;
  for (const std::filesystem::path& file : saved) {
    if (!budget.room_for_another()) break;
    const std::optional<std::string> text = ExampleMemory::text_of(file);
    auto parsed = text ? model::example_from_text(*text, owners) : std::string("unreadable");
    if (const auto* error = std::get_if<std::string>(&parsed)) {
      suite::case_write("generated homes: saved example " + file.native() + " passed over: " + *error + "\n");
      continue;
    }
    model::Example& example = std::get<model::Example>(parsed);
    if (auto failure = budget.run(example)) {
      memory.save(*text);  // failed again: its passes start anew
      std::string head = "saved example " + file.native() + " (tried first; rerun exactly: " + rerun_line(file) +
                         "): " + describe(example);
      return Found{std::move(example), std::move(*failure), std::move(head)};
    }
    ++passing;
    if (memory.passed(file)) ++dropped;
  }
  if (!saved.empty()) {
    suite::case_write("generated homes: " + counted(passing, "saved example", "saved examples") + " tried first passed" +
                      (dropped ? ", " + std::to_string(dropped) + " dropped after passing " +
                                     std::to_string(kPassesToForget) + " runs in a row"
                               : std::string()) +
                      "\n");
  }
  return std::nullopt;
}

}  // namespace

VC_SPLIT_CASE(generated_homes_follow_the_contract,
    R"(homes and turn sequences generated from a seed (below) behave as the contract's model allows, turn )"
    R"(by turn)");
void generated_homes_follow_the_contract() {
  suite::EnvLockGuard lock;
  const model::Owners owners = example_owners();
  if (const std::optional<std::string> file = toolkit::get_env(kExampleVariable)) return replay(*file, owners);
  const std::uint64_t seed = robustness_seed();
  const unsigned count = explore_count();
  const suite::Shard shard = suite::case_shard();
  Budget budget(explore_budget(count));
  const ExampleMemory memory;
  std::string shard_words;
  if (shard.total > 1) {
    shard_words = ", shard " + std::to_string(shard.index + 1) + " of " + std::to_string(shard.total) + " (home i where i mod " +
                  std::to_string(shard.total) + " is " + std::to_string(shard.index) + ")";
  }
  const std::string memory_words =
      memory.directory() ? "saved failures in " + memory.directory()->native() : std::string("no memory of failures");
  suite::case_write("generated homes: seed " + std::to_string(seed) + ", " + std::to_string(count) + " homes" +
                    shard_words + ", within " + std::to_string(budget.seconds()) + " s, " + memory_words + " (" +
                    kSeedVariable + ", " + kExploreVariable + ", " + kBudgetVariable + ", " + kMemoryVariable + ")\n");

  say_when_one_run_outlasts(budget);

  std::optional<Found> found;
  {
    const suite::UnrecordedRuns unrecorded;
    found = try_saved(memory, budget, owners);
    // The search alone: the saved examples' homes are not counted.
    WaitedTurns waited;
    const ExplorationPace pace(waited);
    std::optional<model::Example> failing;
    std::optional<ExampleFailure> failure;
    std::uint64_t failing_seed = 0;
    std::size_t turns = 0, homes = 0;
    model::ClassCounts classes;
    unsigned i = 0;
    for (; i < count && !failure && !found; ++i) {
      if (!suite::in_shard(i, shard)) continue;
      if (!budget.room_for_another()) break;
      failing_seed = model::example_seed(seed, i);
      model::Example example = model::generate(failing_seed, owners);
      turns += example.turns.size();
      ++homes;
      classes.add(example);
      failure = budget.run(example, &waited);
      if (failure) failing = std::move(example);
    }
    pace.report(homes, turns);
    suite::case_write(classes.text());
    if (!failure && !found) {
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
    if (failure) {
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
      std::string head = "seed " + std::to_string(failing_seed) + ", shrunk from " + size_of(*failing);
      if (!small.cut_short.empty()) {
        head += " (shrinking cut short: " + small.cut_short + ", at " + size_of(small.example) + ")";
      }
      if (const auto saved = memory.save(model::example_text(small.example, owners))) {
        head += " (saved; rerun exactly: " + rerun_line(*saved) + ")";
      }
      found = Found{small.example, *failure, head + ": " + describe(small.example)};
    }
    if (!budget.room_for_another()) {
      throw_under(found->failure.rules, found->head + " -> not run once more: the time budget of " + std::to_string(budget.seconds()) +
                    " s is spent; as last seen: turn " + std::to_string(found->failure.turn) + ": " +
                    found->failure.text);
    }
  }
  // Once more, recorded, failing while its Stage stands.
  run_example(found->example, budget.machine(), budget.spools(), [&](const ExampleFailure& last) {
    throw_under(last.rules, found->head + " -> turn " + std::to_string(last.turn) + ": " + last.text);
  });
  throw_under(found->failure.rules, found->head + " -> passed when run once more (a failure that depends on timing); first seen: turn " +
                std::to_string(found->failure.turn) + ": " + found->failure.text);
}

}  // namespace robustness
