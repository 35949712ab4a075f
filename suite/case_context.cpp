#include "suite/case_context.h"

#include <iostream>
#include <utility>

#include "suite/case_capture.h"

namespace suite {

namespace {

// The running case's record. Thread-local like libtest's output capture:
// each worker sees only the case it is running, so nothing is shared.
thread_local CaseCapture* current = nullptr;

}  // namespace

CaseScope::CaseScope(CaseCapture& capture) noexcept
    : previous_(current), run_log_(capture), observer_scope_(run_log_) {
  current = &capture;
}

CaseScope::~CaseScope() { current = previous_; }

CaseCapture* running_case() noexcept { return current; }

void case_write(std::string_view text) {
  if (current == nullptr) {
    std::cerr << text << std::flush;
  } else if (current->passthrough) {
    current->passthrough(text);
  } else {
    current->output += text;
  }
}

UnrecordedRuns::UnrecordedRuns() noexcept {
  if (current != nullptr) previous_ = std::exchange(current->unrecorded_runs, true);
}

UnrecordedRuns::~UnrecordedRuns() {
  if (current != nullptr) current->unrecorded_runs = previous_;
}

Shard case_shard() { return current == nullptr ? Shard{} : current->shard; }

bool keep_failed_homes() { return current != nullptr && current->keep_failed; }

void note_kept_home(const std::filesystem::path& home) {
  if (current == nullptr) {
    std::cerr << "kept home directory: " << home.native() << '\n';
    return;
  }
  if (!current->replay) {
    current->kept_homes.push_back(home);
    return;
  }
  ReplayLog::Kept kept = current->replay->keep(home);
  current->kept_homes.push_back(kept.home);
  current->replay_scripts.insert(current->replay_scripts.end(), kept.scripts.begin(), kept.scripts.end());
  current->replay_notes.insert(current->replay_notes.end(), kept.notes.begin(), kept.notes.end());
}

void note_warning(std::string line) {
  if (current == nullptr) {
    std::cerr << line << '\n' << std::flush;
    return;
  }
  current->warnings.push_back(std::move(line));
}

void note_tool_time(double seconds) {
  if (current != nullptr) current->tool_seconds += seconds;
}

}  // namespace suite
