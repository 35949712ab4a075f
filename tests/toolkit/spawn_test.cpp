/*
 * Starts real programs and checks both outcomes: a missing program throws in the parent, and a
 * program that starts runs with the redirected streams and can be waited for. The second test
 * reads the child's output to its end before it reaps the child.
 */
#include "toolkit/spawn.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "toolkit/exec_vectors.h"
#include "toolkit/pipe.h"

namespace {

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  // A result of 0 is end of file, which a pipe gives once no write end is open. An interrupted
  // read is repeated; another error ends the loop with the text read so far.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(Spawn, AMissingProgramIsASystemErrorWithTheSystemsCode) {
  const toolkit::CStringVector argv({"/nonexistent/program"});
  const toolkit::CStringVector envp({});
  const toolkit::SpawnActions actions;
  try {
    toolkit::spawn("/nonexistent/program", actions, nullptr, argv.data(), envp.data());
    ADD_FAILURE() << "a missing program was started";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOENT);
    EXPECT_EQ(std::string(error.what()).rfind("posix_spawn: ", 0), 0u) << error.what();
  }
}

// The tool's attributes: a group of its own, and the actions' descriptors
// in place of its standard streams; the wait gives its exit code.
TEST(Spawn, TheChildGetsItsOwnGroupItsStreamsAndItsExitCode) {
  toolkit::Pipe output = toolkit::make_pipe();
  toolkit::SpawnActions actions;
  actions.open_null(STDIN_FILENO);
  actions.dup_to(output.write.get(), STDOUT_FILENO);
  const toolkit::SpawnAttributes attributes;
  const toolkit::CStringVector argv({"/bin/sh", "-c", "printf out; exit 3"});
  const toolkit::CStringVector envp(toolkit::environment_with({}).value());
  const pid_t pid = toolkit::spawn("/bin/sh", actions, &attributes, argv.data(), envp.data());
  EXPECT_EQ(::getpgid(pid), pid);  // readable until reaped
  // The parent's own write end has to be closed first: while it is open, read_all sees no end of
  // file and the test hangs.
  output.write.reset();
  EXPECT_EQ(read_all(output.read.get()), "out");
  const int status = toolkit::wait_for_exit(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
