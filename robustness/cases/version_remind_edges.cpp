// `vesk version-remind` at the edges of SemVer 2.0.0: pre-release and build
// metadata are versions; leading zeros, a "v", two parts, nothing, a line
// feed and a long text are not, and must leave no sentinel behind.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

// Shared by both cases below, which start the tool in the same way and differ only in what they
// expect of it.
constexpr std::string_view kRunFailure = "vesk version-remind subprocess";

struct Version {
  std::string label;
  std::string text;
};

// Marks the outer edge of what is valid. In 1.0.0-x-y-z.-- only the first hyphen opens the
// pre-release; the later ones are identifier characters, and an identifier of hyphens alone is
// allowed. In 0.0.0 a lone zero is a number and not a leading zero.
const std::vector<Version> kAccepted = {
    {"pre-release and build metadata", "1.10.9-rc.1+build.5"},
    {"pre-release only", "1.11.0-beta.2"},
    {"build metadata only", "1.10.9+20260517.sha.5114f85"},
    {"a hyphen inside a pre-release identifier", "1.0.0-x-y-z.--"},
    {"zero everywhere", "0.0.0"},
};

// Several rows are one character away from a valid version: 1.2.3 followed by a line feed fails
// only if the whole text is matched, and 1.2.3-01 fails because a pre-release identifier of digits
// alone may not start with zero. The last row is 10,240 characters long.
std::vector<Version> rejected() {
  return {
      {"a leading zero in the major", "01.2.3"},
      {"a leading zero in the minor", "1.02.3"},
      {"a leading zero in the patch", "1.2.03"},
      {"a leading zero in a numeric pre-release identifier", "1.2.3-01"},
      {"a leading v", "v1.2.3"},
      {"two parts", "1.2"},
      {"an empty string", ""},
      {"a line feed after the version", "1.2.3\n"},
      {"a line feed alone", "\n"},
      {"10 KB of text", std::string(10 * 1024, 'x')},
  };
}

}  // namespace

VC_TABLE_CASE(version_remind_accepts_prerelease_and_build,
    R"(`version-remind` records versions with pre-release and build metadata (`1.10.9-rc.1+build.5`))");
void version_remind_accepts_prerelease_and_build() {
  const suite::EnvLockGuard lock;
  each_row(kAccepted, [](const Version& version) {
    // The text can be shown here because accepted versions are short and printable; the rejecting
    // case shows the label alone, as its texts include line feeds and 10 KB.
    const InputScope input{"version", version.label + " (" + version.text + ")"};
    const Stage stage;
    // Set up before the run, so that expect_kept has the earlier state to compare with.
    FrameWatch frame(stage, remind_rules());
    const runner::ToolOutput output = run_for(stage.remind_command(version.text), kRunFailure);
    expect_exit_0(output);
    frame.expect_kept();
    const std::optional<std::string> sentinel = sentinel_bytes(stage.home());
    // For 0.0.0 this is "version":"0.0.0", with no space after the colon. The closing quote is
    // part of it, so a longer version that merely starts with the text does not match.
    const std::string member = R"("version":")" + version.text + "\"";
    // The sentinel is tested for presence before it is searched, so a missing one fails the
    // expectation and an empty optional is not dereferenced.
    expect(kContract, sentinel && sentinel->find(member) != std::string::npos, "the sentinel must hold " + member,
           sentinel_shown(stage.home()));
  });
}

std::vector<std::string> version_remind_accepts_prerelease_and_build_rows() { return labels_of(kAccepted); }

VC_TABLE_CASE(version_remind_rejects_malformed_versions,
    R"(leading zeros, `v1.2.3`, `1.2`, an empty string, a line feed, 10 KB of text: exit 1, "semver" on )"
    R"(standard error, no sentinel)");
void version_remind_rejects_malformed_versions() {
  const suite::EnvLockGuard lock;
  each_row(rejected(), [](const Version& version) {
    const InputScope input{"version", version.label};
    const Stage stage;
    // Looked for in every byte of standard error, lower-cased.
    runner::StreamSearch semver("semver");
    FrameWatch frame(stage, remind_rules());
    // The search is handed to the run by address and asked for its result afterwards, so it has to
    // be declared before the run and outlive it.
    const runner::ToolOutput output = run_for(stage.remind_command(version.text), kRunFailure, &semver);
    frame.expect_kept();
    expect(kContract, output.exit_code() == 1, "exit status must be 1",
           output.status_text() + "; stderr: " + output.stderr_shown());
    // Asks the search and not stderr_shown, which serves here only as the text of a failure
    // message.
    expect(kContract, semver.found(), "stderr must mention semver", output.stderr_shown());
    std::error_code ec;
    // The stage belongs to this row alone, so a sentinel found here cannot come from an earlier
    // row.
    expect(kContract, !std::filesystem::exists(stage.home() / fixtures::kSentinelName, ec),
           "no sentinel may be written", sentinel_shown(stage.home()));
  });
}

// Calls rejected() anew; it returns the same rows in the same order on each call, so these labels
// match the rows the case runs.
std::vector<std::string> version_remind_rejects_malformed_versions_rows() { return labels_of(rejected()); }

}  // namespace robustness
