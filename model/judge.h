#pragma once
// Judging what a group of turns started together did against the model:
// the runs and their joint effect must follow one order of the turns and,
// turn by turn, one outcome the model allows.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/contract.h"

namespace model {

struct RunSeen {
  std::optional<int> exit_code;  // absent: ended by a signal
  std::string status;            // "exit status: 3", "signal: 11 (SIGSEGV)"
  bool quiet = true;             // stdout held white space only
  std::string stdout_text;
  std::string stderr_text;
};

struct RowSeen {
  std::string perch;
  std::string body;
  bool text = true;  // stored as SQLite TEXT in UTF-8, the one form the contract reads a body in
  // Its id above that of every row the spool held before the turn: a
  // greater id is a newer row, and the contract reads the newest block.
  bool newest = true;
};

struct EffectSeen {
  std::optional<std::string> sentinel;  // its bytes afterwards
  std::vector<RowSeen> new_rows;        // each version-change row added
  std::vector<std::string> new_markers;                      // perches where .more-done appeared
};

struct Mismatch {
  std::string what;  // a short tag that shrinking keeps: "block", "exit", "stdout", "stderr", "effect"
  std::string text;  // "expected one block in q, got one block in p"
  std::string way;   // what was seen, without names a shrinker changes: "1 rows, 0 markers, the sentinel rewritten"
};

std::optional<Mismatch> judge(const State& before, const std::vector<const Turn*>& group,
                              const std::vector<RunSeen>& runs, const EffectSeen& seen, const Liveness& alive);

// Every perch that some order of the group and some allowed outcome queues into.
std::vector<std::string> delivery_perches(const State& before, const std::vector<const Turn*>& group,
                                          const Liveness& alive);

// The state the next group finds, from what was seen.
State observed_state(State before, const EffectSeen& seen);
// The same, with what stands at the sentinel's path afterwards, when anything does.
State observed_state(State before, const EffectSeen& seen, FileKind sentinel_kind);

// An outcome in words: "one block 1.10.9 → 1.10.10 in q, the sentinel holding 1.10.10".
std::string describe(const Outcome& outcome);
std::string describe(const EffectSeen& seen, const std::optional<std::string>& sentinel_before);

}  // namespace model
