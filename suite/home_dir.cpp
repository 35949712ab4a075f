#include "suite/home_dir.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "suite/case_context.h"
#include "suite/run_log.h"
#include "suite/tree_removal.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"
#include "toolkit/system_error.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_in(const fs::path& root, int error_number) {
  toolkit::fail("cannot create a home directory in " + toolkit::quoted(root.native()) + ": " + toolkit::system_error_text(error_number));
}

// The system's temporary directory, looked up as std::filesystem does it,
// but without its check that the directory exists: mkdtemp makes that check
// and its error then names the directory.
fs::path temp_root() {
  fs::path root = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const std::optional<std::string> value = toolkit::get_env(name); value && !value->empty()) {
      root = *value;
      break;
    }
  }
  // TMPDIR may be relative; the home is handed to a child in another cwd.
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  if (ec) fail_in(root, ec.value());
  return absolute;
}

fs::path make_unique_dir(std::string_view prefix) {
  const fs::path root = temp_root();
  std::string name = (root / (std::string(prefix) + "-XXXXXX")).native();
  if (::mkdtemp(name.data()) == nullptr) fail_in(root, errno);
  return fs::path(std::move(name));
}

}  // namespace

HomeDir::HomeDir(std::string_view prefix)
    : path_(make_unique_dir(prefix)), exceptions_at_entry_(std::uncaught_exceptions()) {
  note_home_created(path_);
}

HomeDir::~HomeDir() {
  if (std::uncaught_exceptions() > exceptions_at_entry_ && keep_failed_homes()) {
    note_kept_home(path_);
    return;
  }
  note_home_released(path_);
  try {
    if (const std::optional<RemovalFailure> failure = remove_tree(path_)) {
      note_warning("could not remove " + toolkit::quoted(failure->path.native()) + ": " +
                   toolkit::system_error_text(failure->error_number));
    }
  } catch (...) {
    // Out of memory while a home goes: nothing more can be said.
  }
}

}  // namespace suite
