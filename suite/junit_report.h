#pragma once
// The JUnit XML report (--junit FILE): one <testsuites> holding one
// <testsuite> named after the suite, a <testcase> per selected case in
// registry order with its time and the file and line of its scenario
// function (the registry's position when that is unknown), <failure> with
// the message, the records of the case's tool runs and what was kept for a
// failed case, <skipped> for an ignored one, and the captured output as
// <system-out>.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "suite/case_report.h"

namespace suite {

std::string render_junit(std::string_view suite_name, const std::vector<CaseReport>& reports, double seconds);

// Renders and writes the report atomically; throws toolkit::Failure.
void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<CaseReport>& reports, double seconds);

}  // namespace suite
