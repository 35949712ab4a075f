/*
 * Turns a raw wait status into readable text; the code or signal number is read only after its
 * matching test.
 */
#include "bench/child_process.h"

#include <sys/wait.h>

namespace bench {

std::string describe_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return "signal: " + std::to_string(WTERMSIG(wait_status));
  return "wait status " + std::to_string(wait_status);
}

}  // namespace bench
