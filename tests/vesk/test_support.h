#pragma once
// Helpers for the vesk tests: a scratch directory with the tool's home in
// it, whole-file I/O, the fixture files, and runs of the built binary.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixtures/changelog.h"

namespace vesk_test {

inline constexpr std::string_view kOwnVersion = "1.10.10";
inline constexpr std::string_view kPayload = R"({"session_id":"test-session"})";

// The suite's own changelog fixtures, so vesk is tested on the same bytes.
using fixtures::kOneEntryChangelog;
using fixtures::kSixEntryChangelog;

// A fresh directory under the system's temporary directory, removed with
// its contents at the end. home() is the tool's TAV_HOME and plug-in root;
// io() holds the runs' standard streams, apart from home.
class Scratch {
 public:
  Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch();

  const std::filesystem::path& home() const noexcept { return home_; }
  const std::filesystem::path& io() const noexcept { return io_; }

 private:
  std::filesystem::path root_, home_, io_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::optional<std::string> read_file(const std::filesystem::path& path);

std::filesystem::path sentinel_path(const std::filesystem::path& home);
void write_sentinel(const std::filesystem::path& home, std::string_view version);

// veskery/<id> with `ready` and a compact descriptor.
void make_perch(const std::filesystem::path& home, std::string_view id, std::string_view session_id = "test-session",
                std::string_view mode = "listen");
std::filesystem::path spool_path(const std::filesystem::path& home, std::string_view id);

// Rows of `messages` from 'version-change': bodies in id order; empty when
// the spool is missing or unreadable.
std::vector<std::string> version_change_bodies(const std::filesystem::path& home, std::string_view id);

// Every path under home, relative, with size and mtime: a run that changes
// nothing leaves it equal.
std::vector<std::string> tree_snapshot(const std::filesystem::path& home);

// The names of the entries directly in dir, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

struct Invocation {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // the child's whole environment
  std::optional<std::string> stdin_bytes;                // absent: /dev/null

  Invocation& set(std::string_view name, std::string_view value);
  Invocation& unset(std::string_view name);
};

// hook-idle as the host runs it: TAV_HOME, CLAUDE_PLUGIN_ROOT and HOME set
// to home, own version 1.10.10, the standard payload.
Invocation hook_idle(const std::filesystem::path& home, std::string_view payload = kPayload);
// version-remind with TAV_HOME and HOME set to home.
Invocation version_remind(const std::filesystem::path& home, std::optional<std::string_view> version);

struct Outcome {
  int wait_status = 0;
  std::string out, err;
  std::uint64_t stdin_consumed = 0;  // bytes of the payload the tool read

  bool exited_with(int code) const;
  std::string describe() const;  // for failure messages
};

std::filesystem::path vesk_binary();

// Runs to completion; the streams go through files in io_dir, named by tag.
Outcome run(const Invocation& call, const std::filesystem::path& io_dir, std::string_view tag = "run");

// Runs to completion with files limited to `max_file_size` bytes
// (RLIMIT_FSIZE, SIGXFSZ left at its default). Standard error comes back
// through a pipe, which the limit does not bind; stdout goes to /dev/null.
Outcome run_with_file_size_limit(const Invocation& call, const std::filesystem::path& io_dir, std::size_t max_file_size);

// Starts without waiting; stdout and stderr to /dev/null, stdin from the bytes.
pid_t start(const Invocation& call, const std::filesystem::path& io_dir, std::string_view tag);
int wait_for(pid_t pid);  // the wait status

}  // namespace vesk_test
