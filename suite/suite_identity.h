#pragma once
// What the harness knows of the suite that calls it; nothing else of the
// product reaches it. Each suite's entry gives its own.

#include <span>
#include <string_view>

namespace suite {

// Files of a kept home that name the suite's own process as their owner; a
// replay makes them name its own process instead, since the suite's is gone
// by then.
struct OwnerFiles {
  std::string_view path_pattern;  // a Perl regex the file's path in the home copy matches
  std::string_view members;       // a Perl regex of the JSON members in them that hold the owner's pid
  std::string_view one;           // how the replay's note names one of them
  std::string_view many;          // and several
};

// The variables a replay script reads from its caller's environment.
struct ReplayVariables {
  std::string_view time_limit;  // the time limit in seconds instead of the recorded one
  std::string_view wrapper;     // words put before the program, inside the run's exact environment
};

// A variable the suite reads, as --help names it.
struct VariableNote {
  std::string_view name;
  std::string_view meaning;  // one line: what it sets, and its default
};

// A kind of rule the suite's failures name (toolkit::Failure::rule), as the
// summary counts them after its result line:
//   failures: 3 (2 of the contract's rules, 1 of ours)
struct RuleKind {
  std::string_view name;   // as a failure names it
  std::string_view words;  // what the count is "of"
};

struct SuiteIdentity {
  std::string_view name;         // the program's name when argv[0] is missing (help, JUnit report)
  std::string_view description;  // what --help says first
  std::string_view home_prefix;  // names the replay material's staging directory, <prefix>-replay-XXXXXX
  OwnerFiles owner_files;        // none: the pattern is empty
  ReplayVariables replay_variables;
  // The variables the suite's own code reads, for --help; the harness adds
  // those it reads itself (the shards, TMPDIR) and the replay's.
  std::span<const VariableNote> variables{};
  // The kinds of rule its verdicts apply; none (the sixteen): no count, and
  // no failure's rules in any report.
  std::span<const RuleKind> rules{};
};

}  // namespace suite
