// A process's state, parent and start time from /proc, its name holding
// blanks and parentheses as any name may.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "toolkit/process_stat.h"

namespace {

// The child's stat line holds "(a) (b 1 2)" before the state, so fields must be counted from the
// last closing parenthesis; counting blanks from the start would take parts of the name for them.
TEST(ProcessStat, ReadsPastANameWithParenthesesAndBlanksUntilReaped) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_NAME, "a) (b 1 2");
    const char done = 1;
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  // Blocks until the child has set its name; without it the stat could be read too early.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  const auto running = toolkit::process_stat(child);
  ::kill(child, SIGKILL);
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the zombie unreaped, so /proc still has its entry.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  const auto zombie = toolkit::process_stat(child);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  ASSERT_TRUE(running);
  EXPECT_EQ(running->parent, ::getpid());
  EXPECT_NE(running->state, 'Z');
  ASSERT_TRUE(zombie);
  EXPECT_EQ(zombie->state, 'Z');
  EXPECT_EQ(zombie->start_time, running->start_time);
  EXPECT_GE(running->start_time, toolkit::process_stat(::getpid())->start_time);
  EXPECT_FALSE(toolkit::process_stat(child)) << "a reaped process is gone";
}

}  // namespace
