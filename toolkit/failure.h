#pragma once
// The failure a case ends with. A scenario fails by throwing it (directly,
// through a check, or from a fixture or a tool run below the harness); the
// harness catches it and reports `text()` verbatim.

#include <memory>
#include <stdexcept>
#include <string>

namespace toolkit {

class Failure : public std::runtime_error {
 public:
  explicit Failure(std::string message)
      : std::runtime_error(message), text_(std::make_shared<const std::string>(std::move(message))) {}
  // As a C string: cut short at the first NUL, which tool output may hold.
  const char* message() const noexcept { return what(); }
  // The whole message, NUL bytes included.
  const std::string& text() const noexcept { return *text_; }

 private:
  // Shared, so copying the exception cannot throw.
  std::shared_ptr<const std::string> text_;
};

// Ends the scenario with exactly `message`.
[[noreturn]] inline void fail(std::string message) { throw Failure(std::move(message)); }

}  // namespace toolkit
