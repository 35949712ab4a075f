#pragma once
// A tool run that is cut short: the whole process group gets SIGKILL once
// `delay` has passed since the start, unless the tool ended before. The
// output is drained and dropped. Time is measured from the moment the
// process was started to the moment it was seen to end, so unkilled runs
// calibrate the delays of killed ones on the same clock.

#include <chrono>
#include <string_view>

#include "runner/tool_command.h"

namespace robustness {

struct CutRun {
  bool killed = false;                // the kill came before the tool ended
  std::chrono::microseconds elapsed{};  // start to end
};

// Fails the case with `failure_message` and the system's error when the
// tool cannot be started or waited for.
CutRun run_killed_after(const runner::ToolCommand& command, std::chrono::microseconds delay,
                        std::string_view failure_message);

}  // namespace robustness
