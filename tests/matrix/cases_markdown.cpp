/*
 * Looks up each case's summary by exact name and writes the table only when neither side has a
 * name the other lacks and no summary repeats. Mismatches of all three kinds are gathered before
 * failing, so a single message names them all.
 */
#include "tests/matrix/cases_markdown.h"

#include <algorithm>
#include <map>

#include "toolkit/failure.h"

namespace matrix {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string cases_markdown(std::span<const suite::CaseSummary> summaries, const std::vector<std::string>& cases) {
  std::map<std::string_view, std::string_view, std::less<>> proves;
  std::vector<std::string> twice, of_no_case, without_summary;
  for (const suite::CaseSummary& summary : summaries) {
    // emplace keeps the first summary of a name and reports false for a later one, so a name given
    // three times is listed twice here.
    if (!proves.emplace(summary.name, summary.proves).second) twice.emplace_back(summary.name);
    if (std::find(cases.begin(), cases.end(), summary.name) == cases.end()) of_no_case.emplace_back(summary.name);
  }
  for (const std::string& name : cases) {
    if (!proves.contains(name)) without_summary.push_back(name);
  }
  std::string problems;
  if (!without_summary.empty()) problems += " cases without a summary: " + joined(without_summary) + ";";
  if (!of_no_case.empty()) problems += " summaries of no registered case: " + joined(of_no_case) + ";";
  if (!twice.empty()) problems += " cases summarised twice: " + joined(twice) + ";";
  if (!problems.empty()) {
    // Each part ends in a semicolon, so the message would otherwise end in one.
    problems.pop_back();
    toolkit::fail("the robustness cases' summaries do not match the suite's cases:" + problems);
  }
  std::string table = "| case | what it proves |\n|---|---|\n";
  // The find cannot miss here: a case without a summary has already failed above.
  for (const std::string& name : cases) table += "| `" + name + "` | " + std::string(proves.find(name)->second) + " |\n";
  return table;
}

}  // namespace matrix
