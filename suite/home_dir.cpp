#include "suite/home_dir.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "suite/case_context.h"
#include "suite/failure.h"
#include "suite/run_log.h"
#include "suite/system_error.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_with(int error_number) { fail(system_error_text(error_number)); }

fs::path temp_root() {
  std::error_code ec;
  fs::path root = fs::temp_directory_path(ec);
  if (ec) fail_with(ec.value());
  // TMPDIR may be relative; the home is handed to a child in another cwd.
  fs::path absolute = fs::absolute(root, ec);
  if (ec) fail_with(ec.value());
  return absolute;
}

fs::path make_unique_dir() {
  std::string name = (temp_root() / "version_changelog-XXXXXX").native();
  if (::mkdtemp(name.data()) == nullptr) fail_with(errno);
  return fs::path(std::move(name));
}

}  // namespace

HomeDir::HomeDir() : path_(make_unique_dir()), exceptions_at_entry_(std::uncaught_exceptions()) {
  note_home_created(path_);
}

HomeDir::~HomeDir() {
  if (std::uncaught_exceptions() > exceptions_at_entry_ && keep_failed_homes()) {
    note_kept_home(path_);
    return;
  }
  note_home_released(path_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace suite
