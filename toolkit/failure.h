#pragma once
// The failure a case ends with. A scenario fails by throwing it (directly,
// through a check, or from a fixture or a tool run below the harness); the
// harness catches it and reports `text()` verbatim. A suite whose verdicts
// apply rules of more than one kind names the rules the failed check
// applies in `rules()` (the robustness suite: kind "contract" or "ours"),
// which the harness counts apart by the first and writes into the JSON
// stream and the JUnit report; none: a failure that names none.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// A rule a failed check applies, as its suite names it.
struct RuleLabel {
  std::string kind;  // one of the suite's kinds (suite::RuleKind::name)
  std::string name;  // the rule itself where the message names it; empty otherwise
  bool operator==(const RuleLabel&) const = default;
};

class Failure : public std::runtime_error {
 public:
  // `rule`: the kind of the one rule the failure applies, unnamed; empty: none.
  explicit Failure(std::string message, std::string_view rule = {})
      : Failure(std::move(message),
                rule.empty() ? std::vector<RuleLabel>{} : std::vector<RuleLabel>{{std::string(rule), {}}}) {}
  // The rules in the order the message gives them; the first is the one
  // the failure is counted under.
  Failure(std::string message, std::vector<RuleLabel> rules)
      : std::runtime_error(message),
        text_(std::make_shared<const std::string>(std::move(message))),
        rules_(std::make_shared<const std::vector<RuleLabel>>(std::move(rules))) {}
  // As a C string: cut short at the first NUL, which tool output may hold.
  const char* message() const noexcept { return what(); }
  // The whole message, NUL bytes included.
  const std::string& text() const noexcept { return *text_; }
  const std::vector<RuleLabel>& rules() const noexcept { return *rules_; }
  // The kind the failure is counted under; empty when it names none.
  const std::string& rule() const noexcept {
    static const std::string none;
    return rules_->empty() ? none : rules_->front().kind;
  }

 private:
  // Shared, so copying the exception cannot throw.
  std::shared_ptr<const std::string> text_;
  std::shared_ptr<const std::vector<RuleLabel>> rules_;
};

// Ends the scenario with exactly `message`.
[[noreturn]] inline void fail(std::string message) { throw Failure(std::move(message)); }

}  // namespace toolkit
