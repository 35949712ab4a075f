#pragma once
// The input a case is judging, carried by a scope instead of a parameter:
// the row loop (and every other place that picks an input) makes an
// InputScope, and the messages of judging/ read the innermost one of their
// thread. Runs started together on other threads take their caller's input
// with them (run_at_once.h). Outside any scope a message names no input.

#include <string>
#include <string_view>

namespace robustness {

struct Input {
  std::string_view kind;  // payload, sentinel, spool, session id, ...
  std::string label;      // which one, in words
};

class InputScope {
 public:
  InputScope(std::string_view kind, std::string label);
  explicit InputScope(Input input);
  // The current input, its label followed by `more` (", a further turn").
  static InputScope within(std::string_view more);
  ~InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

 private:
  Input input_;
  const Input* outer_;
};

// The innermost input of this thread; nullptr outside every scope.
const Input* current_input();

// `<kind> "<label>": ` of the current input, for messages of another shape;
// empty outside every scope.
std::string named();

}  // namespace robustness
