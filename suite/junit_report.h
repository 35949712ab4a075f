#pragma once
// The JUnit XML report (--junit FILE): one <testsuites> holding a
// <testsuite> named after the suite for each round of the run (one, unless
// --repeat or --until-failure: then "NAME (round K)"), a <testcase> per
// selected case in registry order with its time and the file and line of
// its scenario function (the registry's position when that is unknown),
// <failure> with the message, the records of the case's tool runs and what
// was kept for a failed case, <skipped> for an ignored one and for one that
// --fail-fast left unrun, and the captured output as <system-out>. JUnit
// has no field for the kind of rule a failure applies; where the suite
// names kinds, properties (the format's extension point) carry them: a
// failed <testcase> starts with <properties> holding, for each rule its
// failure names, <property name="rule_kind" value="KIND"/> and, where named,
// <property name="rule" value="NAME"/>; each <testsuite> starts with the
// round's counts (rule_count.h), failed_by_rule_kind.KIND for every kind
// and failed_naming_no_rule when not 0. Every
// element starts a line of its own and no text holds a line feed (it is
// &#10;), so the <testsuite> elements of several reports can be joined by
// line (README: merging the reports of shards).

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/case_report.h"
#include "suite/suite_identity.h"

namespace suite {

struct JunitRound {
  std::vector<CaseReport> reports;
  double seconds = 0;
  unsigned round = 0;  // 1-based when repeating; 0 otherwise
};

// `kinds`: the suite's kinds of rule; none (the sixteen): no properties.
std::string render_junit(std::string_view suite_name, const std::vector<JunitRound>& rounds, double seconds,
                         std::span<const RuleKind> kinds = {});

// Renders and writes the report atomically; throws toolkit::Failure.
void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<JunitRound>& rounds, double seconds, std::span<const RuleKind> kinds = {});

}  // namespace suite
