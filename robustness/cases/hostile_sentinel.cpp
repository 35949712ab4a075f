// Sentinels that hold no usable version, or are no file at all. A file
// without a usable version is a first install (no block, the sentinel
// rewritten); a version that is really a shell command must never run.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

struct HostileSentinel {
  std::string label;
  std::string text;  // "{root}" stands for the stage's watched directory
  bool a_directory = false;  // no file at all, but a directory where it belongs
};

std::vector<HostileSentinel> hostile_sentinels() {
  return {
      {"empty", ""},
      {"binary", bytes("\x00\xff\xfe\x01{\"version\":\"1.10.9\"}")},
      {"10 MB of text", std::string(10'000'000, 'x')},
      {"invalid JSON", R"({"version":"1.10.9",})"},
      {"shell command substitution in the version", R"x({"version":"$(touch {root}/pwned-1)"})x"},
      {"backquotes in the version", R"({"version":"`touch {root}/pwned-2`"})"},
      {"a command after a semicolon in the version", R"({"version":"1.10.9; touch {root}/pwned-3"})"},
      {"a quote and a command in the version", R"({"version":"1.10.9' && touch {root}/pwned-4 #"})"},
      {"an escaped line feed in the version", R"({"version":"1.10.9\n"})"},
      {"a raw line feed in the version", "{\"version\":\"1.10.9\n\"}"},
      {"a directory", "", true},
  };
}

// No file can be written where a directory stands; there is no old version
// to report either.
void in_a_directory(const Stage& stage) {
  const std::filesystem::path sentinel = stage.home() / fixtures::kSentinelName;
  std::filesystem::remove(sentinel);
  fixtures::create_directories(sentinel);
  const WatchedRun turn = watched_run(stage, fixtures::kSessionPayload);
  expect(kContract, turn.rows_added == 0, "no block may be queued without an old version", rows_text(turn.rows_added));
}

}  // namespace

VC_TABLE_CASE(sentinel_hostile_inputs_are_survived,
    R"(sentinels that are empty, binary, 10 MB, invalid JSON, with a shell command or a line feed in the )"
    R"(version are a first install (no row, the sentinel rewritten), and no command runs; a directory there)"
    R"( gets no block)");
void sentinel_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("sentinel", hostile_sentinels(), true, [](const Stage& stage, const HostileSentinel& sentinel) {
    if (sentinel.a_directory) return in_a_directory(stage);
    fixtures::write_sentinel_raw(stage.home(), stage.placed(sentinel.text));
    expect_first_install(stage, watched_run(stage, fixtures::kSessionPayload));
  });
}

std::vector<std::string> sentinel_hostile_inputs_are_survived_rows() { return labels_of(hostile_sentinels()); }

}  // namespace robustness
