/*
 * Builds the directories of one stage and hands out tool commands whose TMPDIR and working
 * directory both lie inside them.
 */
#include "robustness/stage/stage.h"

#include "fixtures/file_io.h"
#include "fixtures/fixture_values.h"
#include "fixtures/sandbox.h"
#include "tool/commands.h"

namespace robustness {

namespace {

std::filesystem::path made(std::filesystem::path dir) {
  fixtures::create_directories(dir);
  return dir;
}

}  // namespace

// Members initialise in their declared order: root_ before the paths built from it, and guard_
// last because it reads the finished home_.
Stage::Stage(std::string_view home_name)
    : home_(made(root_.path() / "w1" / "w2" / home_name)),
      tmp_(made(root_.path() / "tmp")),
      cwd_(made(root_.path() / "cwd")),
      guard_(fixtures::sandbox_variables(home_, fixtures::kToolVersion)) {}

std::string Stage::placed(std::string text) const {
  constexpr std::string_view kRoot = "{root}";
  const std::string& root_text = root().native();
  // The search resumes after the inserted text, so a ROOT that itself held "{root}" could not make
  // it loop: a 9-character ROOT put in at 0 is followed by a search from 9.
  for (std::size_t at = text.find(kRoot); at != std::string::npos; at = text.find(kRoot, at + root_text.size())) {
    text.replace(at, kRoot.size(), root_text);
  }
  return text;
}

runner::ToolCommand Stage::hook_command(const std::filesystem::path& home_seen) const {
  runner::ToolCommand command = tool::hook_idle_command(home_seen, fixtures::kToolVersion);
  command.env("TMPDIR", tmp_).working_directory(cwd_);
  return command;
}

runner::ToolCommand Stage::remind_command(std::string_view version) const {
  runner::ToolCommand command = tool::version_remind_command(home_, version);
  command.env("TMPDIR", tmp_).working_directory(cwd_);
  return command;
}

}  // namespace robustness
