/*
 * Makes close-on-exec pipes and adjusts single ends with fcntl, each call going through
 * checked_call.
 */
#include "toolkit/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/system_error.h"

namespace toolkit {

Pipe make_pipe() {
  int fds[2];
  checked_call(::pipe2(fds, O_CLOEXEC), "pipe2");
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void move_above_stdio(UniqueFd& fd) {
  if (fd.get() > STDERR_FILENO) return;
  // Takes the lowest free number from 3 up, so an end on 1 may become 3.
  fd.reset(checked_call(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1), "fcntl F_DUPFD_CLOEXEC"));
}

void set_nonblocking(const UniqueFd& fd) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first.
  const int flags = checked_call(::fcntl(fd.get(), F_GETFL), "fcntl F_GETFL");
  checked_call(::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK), "fcntl F_SETFL");
}

}  // namespace toolkit
