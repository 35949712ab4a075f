#pragma once
// One generated example, run for real: its home written into a fresh Stage,
// its turns run one group at a time (a group's turns started at the same
// moment), and each group judged against the contract's model. The caller
// holds ENV_LOCK.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/generator.h"
#include "model/home.h"
#include "robustness/frame/machine_writes.h"
#include "robustness/inputs/other_senders.h"
#include "robustness/judging/rule.h"
#include "robustness/run/exploration_pace.h"

namespace robustness {

struct ExampleFailure {
  std::size_t turn = 0;  // the first turn of the failing group, from 1
  std::string what;      // the model's tag ("effect", "exit", ...), "frame", or "run"
  std::string text;      // "expected one block in q; got one block in p", then how each run ended
  std::string way;       // what was seen, in terms shrinking keeps (model::Mismatch::way)
  bool timed_out = false;  // a run of the group hit the time limit
  // The rules the failure applies, the one it is counted under first; their
  // tags are in `text`.
  std::vector<Rule> rules{kContract};
};

// The first group that does not follow the model, or nothing, each group's
// writes outside the stage taken from `machine`, and the spools its home
// holds before the first turn from `spools`, both made once for all the
// examples of a case. When it
// fails, `while_staged` is called with the failure while the Stage still
// stands, so that a failure it throws keeps the home (--keep-failed).
// The groups with a standard input held open are counted into `waited`
// where given (exploration_pace.h).
std::optional<ExampleFailure> run_example(const model::Example& example, MachineWrites& machine,
                                          ToolShapedSpools& spools,
                                          const std::function<void(const ExampleFailure&)>& while_staged = nullptr,
                                          WaitedTurns* waited = nullptr);

// The owners the generator writes into descriptors: this process, and a
// process id that no process can have.
model::Owners example_owners();

}  // namespace robustness
