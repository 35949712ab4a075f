#pragma once
// Which rule a verdict of this suite applies: what the tool's contract
// fixes, or a rule of this project beyond it, named. Every check says it at
// the end of its failure,
//
//   payload "binary": stdout must be quiet; got: … (the contract's rule)
//   round "1 of 4": exactly one version-change row expected; got: 2 (a rule of ours beyond the contract: at most one notice …; VESK_ROBUSTNESS_RULES=contract leaves it out)
//
// and the failure names its rules (toolkit::Failure::rules: the kind,
// "contract" or "ours" of rule_kinds(), and for a rule of ours its words),
// which the summary counts apart and the JSON stream and the JUnit report
// carry. With VESK_ROBUSTNESS_RULES=contract a check of ours is not judged:
// it holds, whatever it sees.

#include <span>
#include <string>
#include <string_view>

#include "suite/suite_identity.h"
#include "toolkit/failure.h"

namespace robustness {

inline constexpr const char* kRulesVariable = "VESK_ROBUSTNESS_RULES";

struct Rule {
  std::string_view ours;  // a rule of ours: what it asks, in words; empty: the contract's
  bool of_ours() const noexcept { return !ours.empty(); }
  bool operator==(const Rule&) const = default;
};

inline constexpr Rule kContract{};

// The rules beyond the contract; the README's list gives the reason of each.
namespace ours {
inline constexpr Rule kNothingElseChanges{
    "a run changes only the sentinel, the spools it may queue into and files of its own, and nothing outside the "
    "home"};
inline constexpr Rule kBoundedOwnFiles{"a further turn with the same input makes no new path in the home"};
inline constexpr Rule kNoWriteThroughLinkOut{"no write through a link out of the home"};
inline constexpr Rule kNoHangOnFifo{"no hang on a FIFO where a file is expected"};
inline constexpr Rule kNoHangOnHeldInput{"no hang on a standard input whose writer holds it open after the payload"};
inline constexpr Rule kOneNotice{
    "at most one notice under concurrent Stop hooks, and in a home that cannot be written"};
inline constexpr Rule kKilledRunsLeaveSound{
    "a run killed at any moment leaves a whole sentinel and sound spools, and the next turn delivers"};
inline constexpr Rule kStepCountOfAnyChangelog{
    "the step count the changelog's entries give, for a changelog beyond the three fixtures"};
}  // namespace ours

// The kinds the summary counts, for the suite's identity.
std::span<const suite::RuleKind> rule_kinds();

// As a failure names it: its kind, and for a rule of ours its words (a tag
// names the contract's rules as one).
toolkit::RuleLabel rule_label(const Rule& rule);

// " (the contract's rule)", or " (a rule of ours beyond the contract: …;
// VESK_ROBUSTNESS_RULES=contract leaves it out)".
std::string rule_tag(const Rule& rule);

// False for a rule of ours under VESK_ROBUSTNESS_RULES=contract; a value
// other than "contract" or "all" ends the case and says so.
bool judged(const Rule& rule);
bool contract_rules_only();

// Ends the case with `message` and the rule's tag, as a failure of its kind.
[[noreturn]] void fail_under(const Rule& rule, std::string message);
// The same for a message that holds the tag already, where it belongs (a
// message of several lines, after its first).
[[noreturn]] void throw_under(const Rule& rule, std::string message);
// And for one that applies several: the one it is counted under first,
// then the others as it gives them; each named once.
[[noreturn]] void throw_under(std::span<const Rule> rules, std::string message);

// The rule a run breaks that does not end within the time limit, while the
// scope lives: the contract's by default (every hook-idle run exits), ours
// (kNoHangOnFifo) where the input is a FIFO that no one writes, or
// (kNoHangOnHeldInput) a standard input held open. A scope per
// thread, as the input is (input_trace.h).
class RunEndRule {
 public:
  explicit RunEndRule(const Rule& rule);
  ~RunEndRule();
  RunEndRule(const RunEndRule&) = delete;
  RunEndRule& operator=(const RunEndRule&) = delete;

  static const Rule& current();

 private:
  const Rule* outer_;
};

}  // namespace robustness
