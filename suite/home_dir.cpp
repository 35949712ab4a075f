#include "suite/home_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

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

fs::path made_home(const fs::path& case_dir) {
  fs::path home = case_dir / "home";
  if (::mkdir(home.c_str(), 0700) != 0) {
    const int error_number = errno;
    remove_tree(case_dir);
    fail_in(case_dir, error_number);
  }
  return home;
}

// The case directories of the living HomeDirs, for the last resort.
std::mutex live_mutex;
std::vector<fs::path> live;

void note_live(const fs::path& case_dir) {
  const std::lock_guard lock(live_mutex);
  live.push_back(case_dir);
}

void forget_live(const fs::path& case_dir) noexcept {
  const std::lock_guard lock(live_mutex);
  std::erase(live, case_dir);
}

}  // namespace

void remove_live_homes() noexcept {
  try {
    std::vector<fs::path> left;
    {
      const std::lock_guard lock(live_mutex);
      left = live;
    }
    for (const fs::path& case_dir : left) remove_tree(case_dir);
  } catch (...) {
    // Out of memory on the way out: what is left stays.
  }
}

HomeDir::HomeDir(std::string_view prefix)
    : case_dir_(make_unique_dir(prefix)), path_(made_home(case_dir_)), exceptions_at_entry_(std::uncaught_exceptions()) {
  note_live(case_dir_);
  note_home_created(path_);
}

HomeDir::~HomeDir() {
  if (std::uncaught_exceptions() > exceptions_at_entry_ && keep_failed_homes()) {
    forget_live(case_dir_);
    note_kept_home(path_);
    return;
  }
  note_home_released(path_);
  try {
    const std::optional<RemovalFailure> failure = remove_tree(case_dir_);
    forget_live(case_dir_);
    if (failure) {
      note_warning("could not remove " + toolkit::quoted(failure->path.native()) + ": " + failure->reason());
    }
  } catch (...) {
    // Out of memory while a home goes: nothing more can be said.
  }
}

}  // namespace suite
