// The robustness suite's entry: adopts what its tools leave behind, so that
// each run can end it (runs started side by side are swept once all of them
// have ended, runner/orphan_reaper.h), and hands its registry to the harness.
#include <iostream>

#include "fixtures/sandbox.h"
#include "robustness/entry/registry.h"
#include "robustness/run/example_memory.h"
#include "robustness/judging/rule.h"
#include "robustness/run/soak.h"
#include "suite/harness.h"
#include "toolkit/interrupt.h"
#include "runner/orphan_reaper.h"

namespace {

// The pieces join into one text whose line breaks are the "\n" inside the literals, so a reworded
// line has to carry its own.
constexpr std::string_view kDescription =
    "Runs the version_changelog robustness cases against vesk: hostile inputs (payloads, sentinels,\n"
    "changelogs, descriptors, spools), odd homes and links, runs started together and runs killed\n"
    "midway, and homes generated from a seed and judged by the contract's model. Every run of the\n"
    "tool is held to its frame: it may change only the sentinel, the matched perch's spool and files\n"
    "of its own.";

// The names are shared constants, but the ranges and defaults are plain text here: a default
// changed elsewhere has to be changed here too. At the defaults, 500 homes at 0.6 s each give the
// generated case 300 s.
constexpr suite::VariableNote kVariables[] = {
    fixtures::kToolPathNote,
    fixtures::kTimeLimitNote,
    {robustness::kSoakVariable, "a factor (1 to 1000) for the rounds of the concurrency cases and the kills (default 1)"},
    {robustness::kSeedVariable, "the seed of the kill delays and of the generated homes (default 20261220)"},
    {robustness::kExploreVariable, "how many homes the generated case runs (1 to 1000000, default 500)"},
    {robustness::kBudgetVariable, "the generated case's wall time in seconds (default 0.6 s a home)"},
    {robustness::kExampleVariable, "a saved example file: the generated case runs it alone, exactly"},
    {robustness::kMemoryVariable, "where failing examples are saved and tried first (empty: nowhere)"},
    {robustness::kRulesVariable, "contract: every case judges the contract's rules alone, none of ours (default all)"},
};

}  // namespace

int main(int argc, char** argv) {
  // This and the next call stand before run_harness, so that no case runs without them.
  runner::adopt_orphans_or_warn(std::cerr);
  // Hands over the function itself; nothing is ended at this point.
  toolkit::on_last_resort(runner::end_every_child);
  suite::SuiteIdentity identity = fixtures::suite_identity("version_changelog_robustness", kDescription, kVariables);
  // The rule kinds are set apart from the identity's other parts, and have to be in place before
  // run_harness is given it.
  identity.rules = robustness::rule_kinds();
  return suite::run_harness(argc, argv, identity, robustness::registry());
}
