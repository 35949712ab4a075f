#include "suite/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "toolkit/failure.h"
#include "toolkit/system_error.h"
#include "toolkit/write_all.h"

namespace suite {

namespace {

[[noreturn]] void fail_errno(int error_number) { toolkit::fail(toolkit::system_error_text(error_number)); }

// The temporary file: closed, and removed unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(const std::filesystem::path& target) : name_(target.native() + ".XXXXXX") {
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ < 0) fail_errno(errno);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void write_all(std::string_view bytes) {
    // mkstemp makes it private; a report is for everyone who may read the target's folder.
    if (::fchmod(fd_, 0644) != 0) fail_errno(errno);
    if (!toolkit::write_all(fd_, bytes)) fail_errno(errno);
    if (::close(std::exchange(fd_, -1)) != 0) fail_errno(errno);
  }

  void rename_to(const std::filesystem::path& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) fail_errno(errno);
    committed_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  TempFile file(path);
  file.write_all(bytes);
  file.rename_to(path);
}

}  // namespace suite
