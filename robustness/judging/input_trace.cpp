/*
 * Keeps a stack of inputs for each thread, linked through the scopes themselves: a constructor
 * saves the pointer it finds and installs its own, and the destructor puts the saved one back.
 * Scopes must therefore end in reverse order, on the thread that made them.
 */
#include "robustness/judging/input_trace.h"

#include <utility>

namespace robustness {

namespace {

// Each thread judges its own input; the lock keeps cases apart.
thread_local const Input* innermost = nullptr;

}  // namespace

InputScope::InputScope(std::string_view kind, std::string label) : InputScope(Input{kind, std::move(label)}) {}

InputScope::InputScope(Input input) : input_(std::move(input)), outer_(innermost) { innermost = &input_; }

// Both returns build the scope directly in the caller's object, so the address kept in `innermost`
// stays valid.
InputScope InputScope::within(std::string_view more) {
  const Input* outer = current_input();
  if (outer == nullptr) return InputScope(Input{{}, std::string(more)});
  return InputScope(outer->kind, outer->label + std::string(more));
}

InputScope::~InputScope() { innermost = outer_; }

const Input* current_input() { return innermost; }

std::string named() {
  const Input* input = current_input();
  if (input == nullptr) return {};
  return std::string(input->kind) + " \"" + input->label + "\": ";
}

}  // namespace robustness
