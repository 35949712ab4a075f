/*
 * Writes through real pipes: one large write that a second thread drains, and writes to a pipe
 * whose read end is closed, which must report EPIPE through errno or through an exception.
 */
#include "toolkit/write_all.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "toolkit/pipe.h"

namespace {

// More than a pipe holds, so the write is split and has to wait for the reader.
TEST(WriteAll, WritesEverythingAcrossPartialWrites) {
  const std::string bytes(1 << 20, 'x');
  toolkit::Pipe pipe = toolkit::make_pipe();
  std::string read;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipe.read.get(), buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(toolkit::write_all(pipe.write.get(), bytes));
  // Closing the write end gives the reader its end of file; without it, join would wait for ever.
  pipe.write.reset();
  reader.join();
  EXPECT_EQ(read, bytes);
}

TEST(WriteAll, AWriteWithoutAReaderFailsWithTheSystemsError) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGPIPE would end the test process before the write could return EPIPE.
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  toolkit::Pipe pipe = toolkit::make_pipe();
  pipe.read.reset();
  errno = 0;
  EXPECT_FALSE(toolkit::write_all(pipe.write.get(), "x"));
  EXPECT_EQ(errno, EPIPE);
  try {
    toolkit::write_all_or_throw(pipe.write.get(), "x", "write");
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EPIPE);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
