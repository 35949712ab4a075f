// Runs a program with files limited in size, as a host under a quota would:
//   vc_file_size_limit BYTES PROGRAM [ARGUMENT...]
// RLIMIT_FSIZE's soft limit becomes BYTES and SIGXFSZ its default, then
// PROGRAM replaces this process with the same environment. posix_spawn sets
// neither, so the vesk tests start the tool through this.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BYTES PROGRAM [ARGUMENT...]\n", argv[0]);
    return 125;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long bytes = std::strtoull(argv[1], &end, 10);
  if (errno != 0 || end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "vc_file_size_limit: not a size: %s\n", argv[1]);
    return 125;
  }
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("vc_file_size_limit: getrlimit");
    return 125;
  }
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::signal(SIGXFSZ, SIG_DFL) == SIG_ERR) {
    std::perror("vc_file_size_limit: setrlimit or signal");
    return 125;
  }
  ::execv(argv[2], argv + 2);
  std::fprintf(stderr, "vc_file_size_limit: cannot run %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
