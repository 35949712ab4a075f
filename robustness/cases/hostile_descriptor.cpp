// Perch descriptors that cannot be read as one: missing, garbage, huge, a
// directory, a link loop, a FIFO that no one writes. Such a perch sorts
// first; the hook must pass over it, never hang on it, and still deliver to
// the session's own perch.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHostilePerch = "a-hostile";

struct HostileDescriptor {
  std::string label;
  void (*make)(const fs::path& descriptor);  // the perch's directory and `ready` exist
  bool fifo = false;  // a run that hangs on it breaks a rule of ours
};

const std::vector<HostileDescriptor> kDescriptors = {
    {"missing", [](const fs::path&) {}},
    {"invalid", [](const fs::path& d) { fixtures::write_whole_file(d, bytes("\x89PNG\0 {\"session_id\":\"test-session\"")); }},
    {"huge (10 MiB)",
     [](const fs::path& d) {
       fixtures::write_whole_file(d, R"({"vesk_id":"a-hostile","session_id":"other-session","pad":")" +
                                         std::string(10 * 1024 * 1024, 'x') + "\"}");
     }},
    {"a directory named info.json", [](const fs::path& d) { fixtures::create_directories(d); }},
    {"a symbolic link to itself", [](const fs::path& d) { make_symlink(d.filename(), d); }},
    {"a loop of two symbolic links",
     [](const fs::path& d) {
       make_symlink("loop", d);
       make_symlink(d.filename(), d.parent_path() / "loop");
     }},
    {"a FIFO no one writes",
     [](const fs::path& d) { make_fifo(d); }, true},
};

}  // namespace

VC_TABLE_CASE(descriptor_hostile_inputs_are_survived,
    R"(a perch sorting first whose descriptor is missing, garbage, 10 MiB, a directory, a link loop or a )"
    R"(FIFO no one writes gets nothing and holds up nothing: the session's own perch gets the block)");
void descriptor_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("descriptor", kDescriptors, true, [](const Stage& stage, const HostileDescriptor& descriptor) {
    const fs::path perch = fixtures::perch_dir(stage.home(), kHostilePerch);
    fixtures::create_directories(perch);
    fixtures::write_whole_file(perch / "ready", "");
    descriptor.make(perch / "info.json");
    const RunEndRule hang(descriptor.fifo ? ours::kNoHangOnFifo : kContract);
    const WatchedRun turn = watched_run(stage, fixtures::kSessionPayload);
    const std::int64_t theirs = tool::count_version_change_rows(stage.home(), kHostilePerch);
    expect(kContract, theirs == 0, "a perch without a usable descriptor must receive nothing", rows_text(theirs));
    expect_delivered(stage, turn);
  });
}

std::vector<std::string> descriptor_hostile_inputs_are_survived_rows() { return labels_of(kDescriptors); }

}  // namespace robustness
