/*
 * Decides whether a rule is judged and throws failures labelled with the rules they break.
 * fail_under appends the rule's tag and passes on to throw_under, which makes the labels.
 * RunEndRule keeps a separate pointer for each thread, saved and put back as scopes nest.
 */
#include "robustness/judging/rule.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

namespace robustness {

namespace {

// The order matters: rule_label takes index 0 for the contract's rules and 1 for ours.
constexpr suite::RuleKind kKinds[] = {{"contract", "of the contract's rules"}, {"ours", "of ours"}};

thread_local const Rule* run_end = nullptr;

}  // namespace

std::span<const suite::RuleKind> rule_kinds() { return kKinds; }

toolkit::RuleLabel rule_label(const Rule& rule) {
  return {std::string(kKinds[rule.of_ours() ? 1 : 0].name), std::string(rule.ours)};
}

std::string rule_tag(const Rule& rule) {
  if (!rule.of_ours()) return " (the contract's rule)";
  return " (a rule of ours beyond the contract: " + std::string(rule.ours) + "; " + kRulesVariable +
         "=contract leaves it out)";
}

bool contract_rules_only() {
  const std::optional<std::string> value = toolkit::get_env(kRulesVariable);
  if (!value || *value == "all") return false;
  if (*value == "contract") return true;
  toolkit::fail(std::string(kRulesVariable) + " must be \"contract\" or \"all\"; got: " + toolkit::quoted(*value));
}

// A contract rule is judged without reading the variable, so a bad value shows up at the first
// check of a rule of ours.
bool judged(const Rule& rule) { return !rule.of_ours() || !contract_rules_only(); }

void fail_under(const Rule& rule, std::string message) { throw_under(rule, std::move(message) + rule_tag(rule)); }

void throw_under(const Rule& rule, std::string message) { throw_under(std::span(&rule, 1), std::move(message)); }

void throw_under(std::span<const Rule> rules, std::string message) {
  std::vector<toolkit::RuleLabel> labels;
  for (const Rule& rule : rules) {
    toolkit::RuleLabel label = rule_label(rule);
    // Keeps the first of equal labels in its place: rules A, B, A give the labels A, B.
    if (std::ranges::find(labels, label) == labels.end()) labels.push_back(std::move(label));
  }
  throw toolkit::Failure(std::move(message), std::move(labels));
}

// Stores the rule's address, not a copy, so the rule must outlive the scope; the constants in
// rule.h do.
RunEndRule::RunEndRule(const Rule& rule) : outer_(run_end) { run_end = &rule; }

RunEndRule::~RunEndRule() { run_end = outer_; }

const Rule& RunEndRule::current() { return run_end != nullptr ? *run_end : kContract; }

}  // namespace robustness
