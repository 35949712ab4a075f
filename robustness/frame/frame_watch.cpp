/*
 * Holds one tool run to its frame: the watch is built before the run with a snapshot from that
 * time, and violations() takes the second one afterwards and compares. Changes elsewhere on the
 * machine are gathered by a MachineWrites, either the watch's own or one that the caller shares.
 * New files of a run that kept its frame go into the stage's record, which the rules of later
 * watches point to.
 */
#include "robustness/frame/frame_watch.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace robustness {

namespace {

// Enough to see a pattern; the rest is counted.
constexpr std::size_t kShownViolations = 10;

}  // namespace

FrameRules hook_rules(std::vector<std::filesystem::path> matched_spools) {
  FrameRules rules;
  rules.sentinel = SentinelMay::be_rewritten;
  rules.spools = std::move(matched_spools);
  return rules;
}

FrameRules remind_rules() {
  FrameRules rules;
  rules.sentinel = SentinelMay::be_rewritten;
  return rules;
}

FrameWatch::FrameWatch(const Stage& stage, FrameRules rules)
    : stage_(stage), rules_(std::move(rules)), before_(frame_snapshot(stage.frame_scope())) {
  // Points into the stage, so the stage has to outlive the watch.
  rules_.more_own = &stage.tools_own();
  machine_ = &own_machine_.emplace(stage.root());
}

FrameWatch::FrameWatch(const Stage& stage, FrameRules rules, MachineWrites& machine, FrameSnapshot before)
    : stage_(stage), rules_(std::move(rules)), before_(std::move(before)), machine_(&machine) {
  rules_.more_own = &stage.tools_own();
  // A shared MachineWrites is started afresh for this run; the watch's own is built for it.
  machine_->begin(stage.root());
}

std::vector<Violation> FrameWatch::violations() {
  const FrameScope scope = stage_.frame_scope();
  after_ = frame_snapshot(scope);
  const FrameSnapshot& after = after_;
  std::vector<Violation> lines;
  for (const std::string& change : machine_->changes()) {
    lines.push_back({"nothing outside the home may change; " + change, ours::kNothingElseChanges});
  }
  std::vector<Violation> in_stage = frame_violations(scope, before_, after, rules_);
  lines.insert(lines.end(), std::make_move_iterator(in_stage.begin()), std::make_move_iterator(in_stage.end()));
  // A run that broke its frame records nothing, so its stray files do not become allowed for the
  // next run.
  if (!lines.empty()) return lines;
  PathSet made = tools_new_paths(scope, before_, after, rules_);
  // Read before the set is moved into the stage.
  made_own_ = !made.empty();
  stage_.add_tools_own(std::move(made));
  return lines;
}

bool FrameWatch::expect_kept() {
  // Has to come first: violations() sets the value returned below.
  expect_no_violations(violations());
  return made_own_;
}

std::string violations_text(const std::vector<Violation>& lines) {
  if (lines.empty()) return {};
  const Rule& rule = lines.front().rule;
  std::string text = lines.front().text + rule_tag(rule);
  // The first line is already written, so this adds at most nine. Of 12 violations, 10 are shown
  // and "2 more" counted.
  for (std::size_t i = 1; i < lines.size() && i < kShownViolations; ++i) {
    text += "\n  also " + lines[i].text + (lines[i].rule.ours == rule.ours ? std::string() : rule_tag(lines[i].rule));
  }
  if (lines.size() > kShownViolations) text += "\n  … and " + std::to_string(lines.size() - kShownViolations) + " more";
  return text;
}

std::vector<Rule> violations_rules(const std::vector<Violation>& lines) {
  std::vector<Rule> rules;
  // Cut at the same bound as the text, so that the failure carries the rules of the violations it
  // shows.
  for (std::size_t i = 0; i < lines.size() && i < kShownViolations; ++i) rules.push_back(lines[i].rule);
  return rules;
}

void expect_no_violations(const std::vector<Violation>& lines) {
  // Violations whose rules are not judged are dropped here, so a list that is not empty can still
  // pass.
  const std::vector<Violation> judged = judged_first(lines);
  if (!judged.empty()) throw_under(violations_rules(judged), named() + violations_text(judged));
}

}  // namespace robustness
