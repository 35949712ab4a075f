#pragma once
// SIGINT and SIGTERM while the harness runs. The tool runs in a group of its
// own, so a terminal's Ctrl-C never reaches it; the suite must end it, and
// end the scenario the normal way, so that the home is removed and the
// environment restored. A signal only marks the run interrupted and wakes
// whatever waits on interrupt_fd(); from then on a tool run ends its tool
// and fails, no case gets ENV_LOCK and no new case starts, and the harness
// exits with 128 + the signal's number (130, 143). A second signal ends the
// process at once, the way the signal would by default.
//
// Signals are process-wide, so this is process-wide state too: one mark and
// one eventfd, made once and never closed.

#include <string>

namespace toolkit {

class InterruptScope {
 public:
  InterruptScope();   // clears the mark and catches SIGINT and SIGTERM
  ~InterruptScope();  // puts the previous handling back and clears the mark
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Empty when the signals are caught and a tool run can be woken; else what
  // the system refused, as "what: strerror (os error N)".
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string problem_;
};

// The signal that interrupted the run, or 0.
int interrupt_signal() noexcept;

// Readable once the run was interrupted; -1 before any InterruptScope. poll
// ignores a negative descriptor, so callers need not tell the two apart.
int interrupt_fd() noexcept;

// "interrupted by SIGINT"
std::string interrupt_text(int signal_number);

// Fails with `prefix` + "interrupted by SIG…" when the run was interrupted.
void fail_if_interrupted(std::string_view prefix = {});

}  // namespace toolkit
