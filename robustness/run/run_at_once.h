#pragma once
// Many tool runs started at the same moment: one thread per command, all
// released together by a barrier, each a full run with capture. Returns
// once every run has ended, the outputs in launch order. A run that fails
// (cannot start, time limit) ends the case after all runs have ended, named
// by the caller's current input (input_trace.h), which every runner carries.

#include <string_view>
#include <vector>

#include "runner/tool_command.h"
#include "runner/tool_output.h"

namespace robustness {

struct Launch {
  runner::ToolCommand command;
  std::string_view failure_message;  // "vesk hook-idle subprocess", ...
};

std::vector<runner::ToolOutput> run_at_once(const std::vector<Launch>& launches);

}  // namespace robustness
