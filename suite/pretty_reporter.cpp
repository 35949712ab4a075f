#include "suite/pretty_reporter.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "suite/rule_count.h"
#include "suite/terminal_text.h"

namespace suite {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";

std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// One "---- NAME stdout ----" block.
void write_block(std::ostream& out, const CaseReport& report) {
  out << "---- " << report.trial->name << " stdout ----\n" << case_block_text(report) << '\n';
}

void write_section(std::ostream& out, std::string_view title, const std::vector<CaseReport>& reports,
                   CaseStatus status, bool blocks_for_empty_output, bool terminal) {
  bool any = false;
  for (const auto& r : reports) any = any || r.status == status;
  if (!any) return;
  out << '\n' << title << ":\n\n";
  for (const auto& r : reports) {
    if (r.status != status || !(has_block_content(r) || blocks_for_empty_output)) continue;
    if (!terminal) {
      write_block(out, r);
      continue;
    }
    std::ostringstream block;
    write_block(block, r);
    out << terminal_safe(block.str());
  }
  out << title << ":\n";
  for (const auto& r : reports)
    if (r.status == status) out << "    " << r.trial->name << '\n';
}

// What follows "running N tests": nothing for a plain run.
std::string round_note(const RoundStart& round) {
  std::string seed = round.shuffle_seed ? "shuffle seed: " + std::to_string(*round.shuffle_seed) : "";
  if (round.round == 0) return seed.empty() ? "" : " (" + seed + ")";
  std::string note = " (round " + std::to_string(round.round);
  if (round.rounds != 0) note += " of " + std::to_string(round.rounds);
  return note + (seed.empty() ? "" : ", " + seed) + ")";
}

// "failures: 3 (2 of the contract's rules, 1 of ours)"; empty when the
// suite names no kinds or nothing failed.
std::string rule_counts(const std::vector<CaseReport>& reports, std::span<const RuleKind> rules) {
  if (rules.empty()) return {};
  const RuleCounts counts = count_rules(reports, rules);
  if (counts.failed == 0) return {};
  std::string line = "failures: " + std::to_string(counts.failed) + " (";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    line += (i ? ", " : "") + std::to_string(counts.of_kind[i]) + " " + std::string(rules[i].words);
  }
  if (counts.unnamed != 0) line += ", " + std::to_string(counts.unnamed) + " naming no rule";
  return line + ")\n";
}

}  // namespace

PrettyReporter::PrettyReporter(std::ostream& out, std::ostream& err, bool color, Terminals terminals)
    : Reporter(out, err, terminals), color_(color) {}

std::string PrettyReporter::paint(std::string_view text, std::string_view color) const {
  if (!color_) return std::string(text);
  return std::string(color) + std::string(text) + "\x1b[0m";
}

void PrettyReporter::started(const RoundStart& round) {
  std::lock_guard lock(mutex_);
  out_ << "\nrunning " << round.count << (round.count == 1 ? " test" : " tests") << round_note(round) << '\n'
       << std::flush;
}

void PrettyReporter::case_ended(const CaseReport& report) {
  std::string result;
  switch (report.status) {
    case CaseStatus::passed: result = paint("ok", kGreen); break;
    case CaseStatus::failed: result = paint("FAILED", kRed); break;
    case CaseStatus::ignored:
      result = paint("ignored", kYellow);
      if (const std::string reason = ignore_reason(report); !reason.empty()) result += ", " + reason;
      break;
    case CaseStatus::not_run: return;
  }
  std::lock_guard lock(mutex_);
  out_ << "test " << report.trial->name << " ... " << result << '\n' << std::flush;
  write_warnings(report);
}

bool PrettyReporter::finished(const std::vector<CaseReport>& reports, const RunSummary& summary) {
  const OutcomeCounts counts = count_outcomes(reports);
  std::lock_guard lock(mutex_);
  if (summary.show_output) write_section(out_, "successes", reports, CaseStatus::passed, false, terminals_.out);
  write_section(out_, "failures", reports, CaseStatus::failed, true, terminals_.out);
  out_ << "\ntest result: " << (counts.failed == 0 ? paint("ok", kGreen) : paint("FAILED", kRed)) << ". "
       << counts.passed << " passed; " << counts.failed << " failed; " << counts.ignored << " ignored; 0 measured; "
       << summary.filtered_out << " filtered out; finished in " << fixed(summary.seconds, 2) << "s\n";
  out_ << rule_counts(reports, summary.rules);
  if (counts.not_run != 0)
    out_ << "not run: " << counts.not_run << " (--fail-fast stopped the run at the first failure)\n";
  if (summary.tool_seconds) {
    // Milliseconds: a whole suite run takes about a tenth of a second.
    out_ << "tool time: " << fixed(*summary.tool_seconds, 3) << " s of " << fixed(summary.seconds, 3) << " s\n";
    for (const auto& r : reports) {
      for (const std::string& note : r.capture.time_reports) out_ << r.trial->name << ": " << note << '\n';
    }
  }
  out_ << '\n' << std::flush;
  return counts.failed == 0;
}

}  // namespace suite
