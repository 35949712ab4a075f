/*
 * Keeps a thread-local pointer to the scope of the case running on this thread and routes what the
 * case asks or reports through it. CaseScope sets the pointer when built and puts the previous one
 * back when destroyed; in between, the free functions read its settings or add to its capture.
 * With no scope on the thread, text and warnings go to standard error, queries give defaults and
 * time reports are dropped.
 */
#include "suite/case_context.h"

#include <iostream>
#include <utility>

#include "suite/case_capture.h"

namespace suite {

namespace {

// The running case's scope. Thread-local like libtest's output capture:
// each worker sees only the case it is running, so nothing is shared.
thread_local CaseScope* current = nullptr;

std::optional<ReplayLog> replay_log_for(const CaseSettings& settings) {
  if (!settings.keep_failed || settings.replay_suite == nullptr) return std::nullopt;
  return std::optional<ReplayLog>(std::in_place, std::string(settings.case_name), *settings.replay_suite);
}

}  // namespace

// The initialisers run in the members' declaration order and read settings_, not the parameter,
// which has been moved from by then.
CaseScope::CaseScope(CaseCapture& capture, CaseSettings settings)
    : capture_(capture),
      settings_(std::move(settings)),
      replay_(replay_log_for(settings_)),
      run_log_(capture_, settings_, replay_ ? &*replay_ : nullptr),
      observer_scope_(run_log_),
      previous_(current) {
  // Set last, so that a member whose construction throws leaves the previous scope in place.
  current = this;
}

CaseScope::~CaseScope() { current = previous_; }

CaseScope* running_case() noexcept { return current; }

void case_write(std::string_view text) {
  if (current == nullptr) {
    std::cerr << text << std::flush;
  } else if (current->settings().passthrough) {
    current->settings().passthrough(text);
  } else {
    current->capture().output += text;
  }
}

UnrecordedRuns::UnrecordedRuns() noexcept {
  if (current != nullptr) {
    previous_ = current->run_log().unrecorded();
    current->run_log().set_unrecorded(true);
  }
}

// Restores the saved state instead of clearing it, so an inner guard that ends leaves an outer one
// in force.
UnrecordedRuns::~UnrecordedRuns() {
  if (current != nullptr) current->run_log().set_unrecorded(previous_);
}

Shard case_shard() { return current == nullptr ? Shard{} : current->settings().shard; }

bool keep_failed_homes() {
  return current != nullptr && current->settings().keep_failed && !current->skipping();
}

// The scope is marked before the throw: destructors that run while the case unwinds then get false
// from keep_failed_homes().
void skip_case(std::string reason) {
  if (current != nullptr) current->skip();
  throw CaseSkipped{std::move(reason)};
}

void note_kept_home(const std::filesystem::path& home) {
  if (current == nullptr) {
    std::cerr << "kept home directory: " << home.native() << '\n';
    return;
  }
  CaseCapture& capture = current->capture();
  if (current->replay() == nullptr) {
    capture.kept_homes.push_back(home);
    return;
  }
  ReplayLog::Kept kept = current->replay()->keep(home);
  // The path comes from keep()'s result, as the home may have moved.
  capture.kept_homes.push_back(kept.home);
  capture.replay_scripts.insert(capture.replay_scripts.end(), kept.scripts.begin(), kept.scripts.end());
  capture.replay_notes.insert(capture.replay_notes.end(), kept.notes.begin(), kept.notes.end());
}

void note_warning(std::string line) {
  if (current == nullptr) {
    std::cerr << line << '\n' << std::flush;
    return;
  }
  current->capture().warnings.push_back(std::move(line));
}

LateReleases* case_late_releases() noexcept { return current == nullptr ? nullptr : current->settings().late_releases; }

double case_tool_seconds() noexcept { return current == nullptr ? 0 : current->capture().tool_seconds; }

void note_time_report(std::string line) {
  if (current != nullptr) current->capture().time_reports.push_back(std::move(line));
}

}  // namespace suite
