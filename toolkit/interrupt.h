#pragma once
// The signals that end a run: SIGINT and SIGTERM, SIGHUP (a closed terminal
// or SSH session), SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM, and SIGPIPE (the
// suite's output was closed, as by `| head`). The tool runs in a session of
// its own, so a terminal's Ctrl-C never reaches it; the suite must end it,
// and end the scenario the normal way, so that the home is removed and the
// environment restored. A signal only marks the run interrupted and wakes
// whatever waits on interrupt_fd(); from then on a tool run ends its tool
// and fails, no case gets ENV_LOCK and no new case starts, and the harness
// exits with 128 + the signal's number (130, 143, 141 ...).
//
// The signals are taken on a helper thread: the thread that makes the scope
// blocks them, and so does every thread started after, so the system hands
// each one sent to the process to the helper, which waits in poll, where a
// handler runs at once (ThreadSanitizer's runtime holds a handler back
// until the thread that took the signal leaves the call it is in, a wait
// for a lock, say). The handler only writes the signal's number to a pipe;
// the helper reads it and does the rest. A signal sent to one thread alone
// (raise) rather than to the process is not taken. SIGPIPE is the
// exception: a write raises it on the thread that wrote, which marks the
// run itself.
//
// A closed output is seen at once, not at the next write: while the scope
// lives, the helper watches standard output and error where they are
// pipes, and a reader that closes one (`| head -n 1`, POLLERR) counts as
// SIGPIPE, so a tool that hangs is ended then, not at the time limit.
//
// A second signal ends the process at once, the way the signal would by
// default, but on the way out the last resort runs: every tool still going
// is killed and the homes still there are removed (see on_last_resort). A
// third one ends it without that, and so does any signal where the scope
// could start no helper thread (problem() says so). SIGPIPE never counts as
// a second signal: every write to the closed output raises it again.
//
// Signals are process-wide, so this is process-wide state too: one mark, one
// eventfd and the handler's pipe, made once and never closed.

#include <signal.h>

#include <string>
#include <string_view>
#include <thread>

namespace toolkit {

class InterruptScope {
 public:
  InterruptScope();   // clears the mark and catches the signals above
  ~InterruptScope();  // puts the previous handling back and clears the mark
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Empty when the signals are caught and a tool run can be woken; else what
  // the system refused, as "what: strerror (os error N)".
  const std::string& problem() const noexcept { return problem_; }

 private:
  std::string problem_;
  std::thread helper_;        // takes the signals, watches the outputs, runs the last resort
  sigset_t previous_mask_{};  // of the thread that made the scope
};

// An action of the last resort, run on a helper thread (not in a signal
// handler) before the process dies of a second signal, in the order added.
// Up to four, added once each, before the run starts (the entries add the
// end of every tool process; the homes and the terminal are the harness's).
using LastResort = void (*)() noexcept;
void on_last_resort(LastResort action) noexcept;

// The signal that interrupted the run, or 0.
int interrupt_signal() noexcept;

// Readable once the run was interrupted; -1 before any InterruptScope. poll
// ignores a negative descriptor, so callers need not tell the two apart.
int interrupt_fd() noexcept;

// "interrupted by SIGINT"; for SIGPIPE "interrupted by SIGPIPE (the output
// was closed)"
std::string interrupt_text(int signal_number);

// The line that ends an interrupted run ("interrupted by SIGINT") is written
// once: by whoever claims it first, the harness once the cases unwound, or
// the last resort of a second signal that came before, which also gives a
// line being written a moment to be written.
bool claim_interrupt_line() noexcept;  // true for the first caller
void interrupt_line_written() noexcept;

// Fails with `prefix` + "interrupted by SIG…" when the run was interrupted.
void fail_if_interrupted(std::string_view prefix = {});

}  // namespace toolkit
