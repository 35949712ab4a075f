#include "tests/matrix/row_run.h"

#include <chrono>

#include "toolkit/failure.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace matrix {

namespace {

// A whole run of the sixteen, the never-ending tool's 2 s included, takes
// seconds, one of the robustness suite under a minute; this only stops a
// hung suite from holding the matrix.
constexpr std::chrono::minutes kSuiteTimeLimit{5};

runner::ToolCommand suite_command(const std::filesystem::path& suite) {
  runner::ToolCommand command(suite);
  command.arg("--color").arg("never");
  return command;
}

}  // namespace

SuiteRun run_suite(const std::filesystem::path& suite, const MatrixPaths& paths, const BrokenTool& row,
                   const std::vector<std::string>& cases) {
  runner::ToolCommand command = suite_command(suite);
  if (!cases.empty()) command.arg("--exact");
  for (const std::string& name : cases) command.arg(name);
  command.env(tool::kToolPathVariable, paths.tools / (std::string(row.script) + ".sh"));
  command.env("VESK_REAL", paths.vesk);
  command.env("VESK_ROBUSTNESS_MEMORY", "");  // the matrix leaves a user's cache as it was
  if (!paths.faulty_vesk.empty()) command.env("VESK_FAULTY", paths.faulty_vesk);
  for (const auto& [name, value] : row.environment) command.env(name, value);
  const runner::ToolOutput output =
      tool::run(command, suite.filename().string() + " run for " + std::string(row.name), kSuiteTimeLimit);
  return {output.exit_code(), parse_suite_report(output.stdout_bytes)};
}

std::vector<std::string> list_scenarios(const std::filesystem::path& suite) {
  runner::ToolCommand command = suite_command(suite);
  command.arg("--list");
  const runner::ToolOutput output = tool::run(command, suite.filename().string() + " --list", kSuiteTimeLimit);
  if (!output.success()) {
    toolkit::fail(suite.filename().string() + " --list ended with " + output.status_text() + ": " +
                output.stderr_text());
  }
  std::vector<std::string> names;
  std::string_view rest = output.stdout_bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A table case's rows (`case/row`) are judged through their case.
    const std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.find('/') == std::string_view::npos) names.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (names.empty()) toolkit::fail(suite.filename().string() + " --list named no case");
  return names;
}

}  // namespace matrix
