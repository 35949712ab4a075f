#pragma once
// The JUnit XML report (--junit FILE): one <testsuites> holding a
// <testsuite> named after the suite for each round of the run (one, unless
// --repeat or --until-failure: then "NAME (round K)"), a <testcase> per
// selected case in registry order with its time and the file and line of
// its scenario function (the registry's position when that is unknown),
// <failure> with the message, the records of the case's tool runs and what
// was kept for a failed case, <skipped> for an ignored one and for one that
// --fail-fast left unrun, and the captured output as <system-out>. Every
// element starts a line of its own and no text holds a line feed (it is
// &#10;), so the <testsuite> elements of several reports can be joined by
// line (README: merging the reports of shards).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "suite/case_report.h"

namespace suite {

struct JunitRound {
  std::vector<CaseReport> reports;
  double seconds = 0;
  unsigned round = 0;  // 1-based when repeating; 0 otherwise
};

std::string render_junit(std::string_view suite_name, const std::vector<JunitRound>& rounds, double seconds);

// Renders and writes the report atomically; throws toolkit::Failure.
void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<JunitRound>& rounds, double seconds);

}  // namespace suite
