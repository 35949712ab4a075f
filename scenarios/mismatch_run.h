#pragma once
// The run most of the sixteen judge: a sandbox holding a mismatch home
// (fixtures/mismatch_home.h), the Stop hook run once in it with the session
// payload. The home lives as long as the object, so a scenario judges it
// while it is there and a failure unwinds through it as through a sandbox.

#include <filesystem>
#include <string_view>

#include "fixtures/mismatch_home.h"
#include "fixtures/sandbox.h"
#include "runner/tool_output.h"

namespace scenarios {

class MismatchRun {
 public:
  explicit MismatchRun(std::string_view perch = fixtures::kSelfPerch,
                       std::string_view old_version = fixtures::kOldVersion);

  const std::filesystem::path& home() const noexcept { return box_.home(); }
  const runner::ToolOutput& output() const noexcept { return output_; }

 private:
  fixtures::Sandbox box_;
  runner::ToolOutput output_;
};

}  // namespace scenarios
