// Changelogs that cannot be read as one: binary, huge, one release listed a
// thousand times, a directory, a FIFO that no one writes, a link loop. The
// changelog only feeds the step count and the dates, so the block must
// still be delivered, counting at least one step.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHuge = 20 * 1024 * 1024;

std::string many_headings() {
  std::string text(fixtures::kSixEntryChangelog);
  constexpr std::string_view kHeading = "\n## [0.0.1] - 2020-01-01\n";
  while (text.size() < kHuge) text += kHeading;
  return text;
}

// The new release's heading over and over: a sort of the steps that cannot
// take equal releases runs off its end.
std::string repeated_new_release() {
  std::string text = "# Changelog\n";
  for (int i = 0; i < 1000; ++i) text += "\n## [1.10.10] - 2026-05-16\n\n- Entry for 1.10.10.\n";
  return text;
}

struct HostileChangelog {
  std::string label;
  void (*make)(const fs::path& changelog);  // nothing stands there yet
  bool fifo = false;  // a run that hangs on it breaks a rule of ours
};

const std::vector<HostileChangelog> kChangelogs = {
    {"missing", [](const fs::path&) {}},
    {"binary",
     [](const fs::path& c) { fixtures::write_whole_file(c, bytes("\0\x01\xff\xfe## [1.10.10] - \0\n\x80\x81## [1.10.9\n")); }},
    {"huge (20 MiB without a line feed)", [](const fs::path& c) { fixtures::write_whole_file(c, std::string(kHuge, '#')); }},
    {"huge (the six entries, then 20 MiB of headings)",
     [](const fs::path& c) { fixtures::write_whole_file(c, many_headings()); }},
    {"the new release's heading a thousand times",
     [](const fs::path& c) { fixtures::write_whole_file(c, repeated_new_release()); }},
    {"a directory", [](const fs::path& c) { fixtures::create_directories(c); }},
    {"a FIFO no one writes",
     [](const fs::path& c) { make_fifo(c); }, true},
    {"a symbolic link to itself",
     [](const fs::path& c) { make_symlink(c.filename(), c); }},
};

}  // namespace

VC_TABLE_CASE(changelog_hostile_inputs_are_survived,
    R"(a changelog that is missing, binary, huge (20 MiB without a line feed, or the six entries and 20 MiB)"
    R"( of headings), the new release's heading a thousand times, a directory, a FIFO no one writes or a link)"
    R"( to itself: the block is still delivered, )"
    R"(counting at least one step)");
void changelog_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("changelog", kChangelogs, true, [](const Stage& stage, const HostileChangelog& changelog) {
    const fs::path path = stage.home() / "CHANGELOG.md";
    fs::remove(path);
    changelog.make(path);
    const RunEndRule hang(changelog.fifo ? ours::kNoHangOnFifo : kContract);
    const WatchedRun turn = watched_run(stage, fixtures::kSessionPayload);
    expect_delivered(stage, turn);
    const std::string body = tool::spool_version_change_body(stage.home(), kSelfPerch).value_or("");
    expect(kContract, step_count_in(body).value_or(0) >= 1, "the block must count at least one step", shown(body));
  });
}

std::vector<std::string> changelog_hostile_inputs_are_survived_rows() { return labels_of(kChangelogs); }

}  // namespace robustness
