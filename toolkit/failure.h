#pragma once
// The failure a case ends with. A scenario fails by throwing it (directly,
// through a check, or from a fixture or a tool run below the harness); the
// harness catches it and reports `text()` verbatim. A suite whose verdicts
// apply rules of more than one kind names the kind in `rule()` (the
// robustness suite: "contract" or "ours"), which the harness counts apart;
// empty: a failure that names none.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace toolkit {

class Failure : public std::runtime_error {
 public:
  explicit Failure(std::string message, std::string_view rule = {})
      : std::runtime_error(message),
        text_(std::make_shared<const std::string>(std::move(message))),
        rule_(std::make_shared<const std::string>(rule)) {}
  // As a C string: cut short at the first NUL, which tool output may hold.
  const char* message() const noexcept { return what(); }
  // The whole message, NUL bytes included.
  const std::string& text() const noexcept { return *text_; }
  // The kind of rule the failed check applies; empty when it names none.
  const std::string& rule() const noexcept { return *rule_; }

 private:
  // Shared, so copying the exception cannot throw.
  std::shared_ptr<const std::string> text_;
  std::shared_ptr<const std::string> rule_;
};

// Ends the scenario with exactly `message`.
[[noreturn]] inline void fail(std::string message) { throw Failure(std::move(message)); }

}  // namespace toolkit
