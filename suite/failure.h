#pragma once
// The suite's own failure type. A scenario fails by throwing it (directly or
// through a check); the harness catches it and reports `message()` verbatim.

#include <stdexcept>
#include <string>

namespace suite {

class Failure : public std::runtime_error {
 public:
  explicit Failure(std::string message) : std::runtime_error(std::move(message)) {}
  const char* message() const noexcept { return what(); }
};

// Ends the scenario with exactly `message`.
[[noreturn]] inline void fail(std::string message) { throw Failure(std::move(message)); }

}  // namespace suite
