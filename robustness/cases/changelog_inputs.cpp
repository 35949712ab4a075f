// Changelogs of ordinary use that the sixteen never vary: none at all (a
// plug-in installed without one), and a long one with the history of many
// releases before the six of the fixture.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

constexpr std::size_t kLargeChangelogBytes = 16 * 1024;

// The six entries, then 1.10.4 down to 1.10.0 and 1.9.40 down to 1.0.0.
std::string large_changelog() {
  std::string text(fixtures::kSixEntryChangelog);
  const auto entry = [&](int minor, int patch) {
    const std::string version = "1." + std::to_string(minor) + "." + std::to_string(patch);
    text += "\n## [" + version + "] - 2025-01-01\n\n- Entry for " + version + ".\n";
  };
  for (int patch = 4; patch >= 0; --patch) entry(10, patch);
  for (int minor = 9; minor >= 0; --minor) {
    for (int patch = 40; patch >= 0; --patch) entry(minor, patch);
  }
  return text;
}

struct StepCase {
  std::string label;
  std::string old_version;
  long long steps;  // as the six-entry changelog gives them; without a changelog, the least
};

const std::vector<StepCase> kNoChangelog = {
    {"none, from 1.10.9", "1.10.9", 1}, {"none, from 1.10.5", "1.10.5", 1}, {"none, from 0.1.0", "0.1.0", 1}};

const std::vector<StepCase> kSteps = {{"the six entries and 415 older ones, from 1.10.9", "1.10.9", 1},
                                     {"the six entries and 415 older ones, from 1.10.5", "1.10.5", 5}};

// Delivers the block from `old_version` in the stage as the case left it;
// the block's body.
std::string delivered_body(const Stage& stage, std::string_view old_version) {
  fixtures::write_sentinel(stage.home(), old_version);
  expect_delivered(stage, watched_run(stage, fixtures::kSessionPayload));
  return tool::spool_version_change_body(stage.home(), kSelfPerch).value_or("");
}

}  // namespace

VC_TABLE_CASE(missing_changelog_counts_at_least_one_step,
    R"(without `CHANGELOG.md` the block is still delivered, with a step count of at least 1)");
void missing_changelog_counts_at_least_one_step() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("changelog", kNoChangelog, false, [](const Stage& stage, const StepCase& step) {
    std::filesystem::remove(stage.home() / "CHANGELOG.md");
    const std::string body = delivered_body(stage, step.old_version);
    expect(kContract, step_count_in(body).value_or(0) >= step.steps, "the block must count at least one step", shown(body));
  });
}

std::vector<std::string> missing_changelog_counts_at_least_one_step_rows() { return labels_of(kNoChangelog); }

VC_TABLE_CASE(large_changelog_keeps_the_step_count,
    R"(a changelog of over 16 KiB (the six entries and 415 older ones) gives the step counts the six )"
    R"(entries give (1 and 5))");
void large_changelog_keeps_the_step_count() {
  const suite::EnvLockGuard lock;
  const std::string changelog = large_changelog();
  if (changelog.size() <= kLargeChangelogBytes) toolkit::fail("the large changelog must exceed 16 KiB");
  each_in_mismatch("changelog", kSteps, false, [&](const Stage& stage, const StepCase& step) {
    fixtures::write_changelog_text(stage.home(), changelog);
    const std::string body = delivered_body(stage, step.old_version);
    expect(ours::kStepCountOfAnyChangelog, step_count_in(body) == step.steps,
           "the block must count " + std::to_string(step.steps) + " steps, as with the six entries alone",
           shown(body));
  });
}

std::vector<std::string> large_changelog_keeps_the_step_count_rows() { return labels_of(kSteps); }

}  // namespace robustness
