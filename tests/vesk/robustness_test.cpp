// The hook under hostile input and rough handling: bad payloads and files,
// concurrent hooks, and hooks killed at random points. Whatever happens it
// exits 0, prints nothing on stdout, and loses nothing already stored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "vesk/posix_io.h"
#include "vesk/sentinel.h"
#include "vesk/sentinel_lock.h"
#include "vesk/unique_fd.h"
#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "tool/spool.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "toolkit/sqlite_handles.h"
#include "tests/vesk/mismatch_fixture.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

constexpr std::string_view kOldSentinel = R"({"version":"1.10.9"})";

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The session's payload, padded to exactly `size` bytes.
std::string padded_payload(std::size_t size) {
  const std::string head = R"({"session_id":"test-session","pad":")";
  return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

// The payload limit our README states: 1 MiB.
constexpr std::size_t kMiB = 1024 * 1024;

TEST(VeskRobustness, BadPayloadsCountAsEmpty) {
  const struct {
    std::string name, payload;
    std::int64_t rows;  // 1: the payload was a valid object naming the session
  } cases[] = {
      {"binary", std::string("\x00\xff\xfe{\"session_id\":\"test-session\"}\x80", 34), 0},
      {"2 MiB", R"({"session_id":"test-session","pad":")" + std::string(2 << 20, 'x') + "\"}", 0},
      {"1 MiB and a byte", padded_payload(kMiB + 1), 0},
      {"exactly 1 MiB", padded_payload(kMiB), 1},
      {"array", R"([{"session_id":"test-session"}])", 0},
      {"deeply nested, unterminated", R"({"session_id":"test-session","x":)" + std::string(100000, '['), 0},
      {"deeply nested", R"({"session_id":"test-session","x":)" + nested(100000) + "}", 1},
      {"invalid UTF-8 in a string", "{\"session_id\":\"test-session\xc3\"}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mismatch m;
    m.run_quiet(hook_idle(m.home(), c.payload));
    EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), c.rows);
    if (c.rows == 0) {
      EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), kOldSentinel);
    }
  }
}

TEST(VeskRobustness, GarbageDescriptorsAreSkipped) {
  Mismatch m;
  for (const char* id : {"a-garbage", "b-huge", "c-fifo"}) fixtures::make_perch(m.home(), id);
  fixtures::write_whole_file(m.home() / "veskery" / "a-garbage" / "info.json", "\x89PNG garbage {\"session_id\":\"test-session\"");
  fixtures::write_whole_file(m.home() / "veskery" / "b-huge" / "info.json",
             R"({"session_id":"test-session","pad":")" + std::string(100 * 1024, 'x') + "\"}");
  const fs::path fifo = m.home() / "veskery" / "c-fifo" / "info.json";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fixtures::write_whole_file(m.home() / "veskery" / "stray-file", "");
  const runner::ToolOutput outcome = m.run_quiet(hook_idle(m.home()));
  EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1);
  for (const char* id : {"a-garbage", "b-huge", "c-fifo"}) EXPECT_FALSE(fs::exists(spool_path(m.home(), id)));
  // The one skipped for its size alone might be the session's: said in one line.
  EXPECT_NE(outcome.stderr_bytes.find("b-huge\": its info.json is over 65536 bytes"), std::string::npos) << outcome.stderr_bytes;
  EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
}

TEST(VeskRobustness, SpoolThatIsNotSqliteIsLeftAlone) {
  Mismatch m;
  const std::string garbage(8192, 'g');
  fixtures::write_whole_file(spool_path(m.home(), "test-vesk"), garbage);
  const runner::ToolOutput outcome = m.run_quiet(hook_idle(m.home()));
  EXPECT_EQ(fixtures::read_whole_file(spool_path(m.home(), "test-vesk")), garbage);
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), kOldSentinel) << "the next turn must still deliver";
  EXPECT_FALSE(fs::exists(spool_path(m.home(), "test-vesk").string() + "-journal"));
  EXPECT_NE(outcome.stderr_bytes, "");
  EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
}

TEST(VeskRobustness, GarbageChangelogStillGivesOneStep) {
  Mismatch m;
  fixtures::write_whole_file(m.home() / "CHANGELOG.md", "## [1.10.10] - yesterday\n## [1.10.10\n## []  - \n\xff\xfe\x00\n## [1.1");
  m.run_quiet(hook_idle(m.home()));
  ASSERT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1);
  const std::string body = tool::spool_version_change_body(m.home(), "test-vesk").value_or("");
  EXPECT_NE(body.find("<step_count>1</step_count>"), std::string::npos) << body;
}

TEST(VeskRobustness, UnreadableOrUnwritableStateIsOneLineOnStderr) {
  {
    Mismatch m;  // a FIFO must not hang the hook
    fs::remove(sentinel_path(m.home()));
    ASSERT_EQ(::mkfifo(sentinel_path(m.home()).c_str(), 0644), 0);
    EXPECT_NE(m.run_quiet(hook_idle(m.home())).stderr_bytes, "");
  }
  {
    Mismatch m;  // a home below a plain file cannot be created
    fixtures::write_whole_file(m.home() / "file", "");
    EXPECT_NE(m.run_quiet(hook_idle(m.home() / "file" / "tav")).stderr_bytes, "");
  }
}

// Makes a directory read-only for everyone until the end of the scope: by
// its mode, or where we are root (whom modes do not bind) by the immutable
// flag. active() tells whether it took.
class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(fs::path dir) : dir_(std::move(dir)), fd_(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (::geteuid() != 0) {
      fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    } else if (::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags_) == 0) {
      int immutable = flags_ | FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &immutable) == 0;
    }
  }
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;
  ~ReadOnlyDir() {
    if (immutable_) (void)::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags_);
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  bool active() const {
    const fs::path probe = dir_ / "probe";
    const vesk::UniqueFd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) ::unlink(probe.c_str());
    return !fd;
  }

 private:
  fs::path dir_;
  vesk::UniqueFd fd_;
  int flags_ = 0;
  bool immutable_ = false;
};

// The row went in but the sentinel cannot be rewritten: the turns that
// follow find the row and only retry the sentinel; once it can be written,
// the next turn does so and still queues nothing.
TEST(VeskRobustness, SentinelThatCannotBeRewrittenQueuesTheBlockOnce) {
  enum class Obstacle { directory_at_the_temporary_name, read_only_home };
  bool read_only_tried = false;
  for (const Obstacle obstacle : {Obstacle::directory_at_the_temporary_name, Obstacle::read_only_home}) {
    SCOPED_TRACE(static_cast<int>(obstacle));
    Mismatch m;
    fixtures::write_whole_file(m.home() / vesk::kSentinelLockName, "");  // a read-only home can still be locked
    const fs::path temp = m.home() / vesk::kSentinelTempName;
    {
      std::optional<ReadOnlyDir> read_only;
      if (obstacle == Obstacle::read_only_home) {
        read_only.emplace(m.home());
        if (!read_only->active()) continue;
        read_only_tried = true;
      } else {
        fs::create_directories(temp / "not-empty");
      }
      for (int turn = 0; turn < 3; ++turn) {
        const runner::ToolOutput outcome = m.run_quiet(hook_idle(m.home()));
        EXPECT_NE(outcome.stderr_bytes, "") << "turn " << turn;
        EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
        EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1) << "turn " << turn;
        EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), kOldSentinel);
      }
    }
    fs::remove_all(temp);
    const runner::ToolOutput outcome = m.run_quiet(hook_idle(m.home()));
    EXPECT_EQ(outcome.stderr_bytes, "");
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), R"({"version":"1.10.10"})");
    EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1) << "nothing new once the sentinel moved";
  }
  if (!read_only_tried) {
    GTEST_SKIP() << "its read-only-home half did not run: no directory can be made read-only here (as root that "
                    "takes the immutable attribute, which the file system of TMPDIR lacks); run it as a plain user, "
                    "or with TMPDIR on ext4, XFS or Btrfs";
  }
}

// Every path under dir, relative and sorted.
std::vector<std::string> paths_under(const fs::path& dir) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) paths.push_back(fs::relative(entry.path(), dir));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Past a file-size limit a write fails rather than killing the run: it is
// reported in one line, the run ends as usual, and what it created is gone.
// The lock file, made on a first run, is the lock and stays.
TEST(VeskRobustness, FileSizeLimitIsReportedAndLeavesNothingBehind) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer's signal interception does not honour SIG_IGN for
  // SIGXFSZ: the instrumented tool dies of the signal whatever it asks for.
  GTEST_SKIP() << "SIGXFSZ cannot be ignored under ThreadSanitizer; the default and asan presets run it";
#endif
  const struct {
    std::string name;
    bool spool_exists, sentinel_exists, remind;
  } cases[] = {
      {"new spool", false, true, false},
      {"existing spool", true, true, false},
      {"first install", false, false, false},
      {"version-remind", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mismatch m;
    fixtures::write_whole_file(m.home() / vesk::kSentinelLockName, "");
    if (c.spool_exists) {
      fixtures::write_sentinel(m.home(), "1.10.8");
      m.run_quiet(hook_idle(m.home()));
      fixtures::write_sentinel(m.home(), "1.10.9");
    }
    if (!c.sentinel_exists) fs::remove(sentinel_path(m.home()));
    const auto before = paths_under(m.home());
    const runner::ToolCommand call = c.remind ? version_remind(m.home(), "1.10.8") : hook_idle(m.home());
    const runner::ToolOutput outcome = run_with_file_size_limit(call, 0);
    EXPECT_TRUE(exited_with(outcome, c.remind ? 2 : 0)) << describe(outcome);
    EXPECT_NE(outcome.stderr_bytes, "");
    EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
    EXPECT_EQ(paths_under(m.home()), before);
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), c.sentinel_exists ? std::optional(std::string(kOldSentinel)) : std::nullopt);
    EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), c.spool_exists ? 1 : 0);
  }
}

TEST(VeskRobustness, WhateverHoldsTheTemporaryNameIsNotWrittenThrough) {
  {
    Mismatch m;  // a FIFO there must not block the rewrite
    const fs::path temp = m.home() / vesk::kSentinelTempName;
    ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0);
    // A run still going after a generous while is killed, so a hang fails
    // the test, not the suite.
    const auto status = Started(hook_idle(m.home())).wait_within(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << "hung on a FIFO in the temporary's place";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), R"({"version":"1.10.10"})");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
  }
  {
    Mismatch m;  // a hard link there must not have its other name truncated
    const fs::path keep = m.home() / "keep";
    fixtures::write_whole_file(keep, "precious");
    fs::create_hard_link(keep, m.home() / vesk::kSentinelTempName);
    m.run_quiet(hook_idle(m.home()));
    EXPECT_EQ(fixtures::read_whole_file(keep), "precious");
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), R"({"version":"1.10.10"})");
  }
}

// A host that keeps the payload's pipe open must not hang the hook; one
// that ends it a little late is still heard.
TEST(VeskRobustness, PayloadReadWaitIsBounded) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const vesk::UniqueFd reader(ends[0]);
  vesk::UniqueFd writer(ends[1]);
  ASSERT_TRUE(vesk::write_all(writer.get(), kSessionPayload));
  const vesk::ReadResult stalled = vesk::read_stream(reader.get(), 1024, std::chrono::milliseconds(100));
  EXPECT_EQ(stalled.status, vesk::ReadStatus::failed);
  EXPECT_EQ(stalled.error, ETIMEDOUT);
  std::jthread close_late([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)vesk::write_all(writer.get(), "tail");
    writer.reset();
  });
  const vesk::ReadResult late = vesk::read_stream(reader.get(), 1024, std::chrono::seconds(20));
  EXPECT_EQ(late.status, vesk::ReadStatus::ok);
  EXPECT_EQ(late.bytes, "tail");
}

// A lock holder that never lets go (stopped, stuck on a dead disk) must not
// hang every later hook; one that lets go soon is waited for.
TEST(VeskRobustness, SentinelLockWaitIsBounded) {
  vesk_test::Home scratch;
  const fs::path lock_path = scratch.path() / vesk::kSentinelLockName;
  fixtures::write_whole_file(lock_path, "");
  vesk::UniqueFd holder(::open(lock_path.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(holder);
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  try {
    vesk::SentinelLock lock(scratch.path(), std::chrono::milliseconds(100));
    ADD_FAILURE() << "took a lock that is held";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ETIMEDOUT) << e.what();
  }
  std::jthread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.reset();
  });
  EXPECT_NO_THROW(vesk::SentinelLock(scratch.path(), std::chrono::seconds(20)));
}

// The hook itself, against a holder that keeps the lock past its wait (10 s):
// it gives up in one line, exit 0, and changes nothing, so the next turn
// delivers.
TEST(VeskRobustness, AHookThatCannotTakeTheLockChangesNothing) {
  Mismatch m;
  const fs::path lock_path = m.home() / ".last-seen-version.lock";  // the name our README gives
  fixtures::write_whole_file(lock_path, "");
  const auto before = tree_snapshot(m.home());
  {
    vesk::UniqueFd holder(::open(lock_path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    const runner::ToolOutput outcome = m.run_quiet(hook_idle(m.home()));
    EXPECT_NE(outcome.stderr_bytes, "");
    EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
    EXPECT_EQ(tree_snapshot(m.home()), before);
  }
  m.run_quiet(hook_idle(m.home()));
  EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1) << "the lock free, the next turn delivers";
}

// A standard error whose reader is gone must not cost the notice: the line
// the search writes there about an oversized descriptor raises SIGPIPE,
// which the hook ignores.
TEST(VeskRobustness, AStandardErrorWithoutReaderLosesNothing) {
  const auto with_oversized_perch = [](const Mismatch& m) {
    fixtures::make_perch(m.home(), "a-huge");  // sorts before the session's perch
    fixtures::write_whole_file(m.home() / "veskery" / "a-huge" / "info.json", padded_payload(100 * 1024));
  };
  Mismatch heard;
  with_oversized_perch(heard);
  ASSERT_NE(heard.run_quiet(hook_idle(heard.home())).stderr_bytes, "") << "the search must write to stderr";
  Mismatch m;
  with_oversized_perch(m);
  m.expect_quiet(run_missing(hook_idle(m.home()), MissingStream::stderr_reader_gone));
  EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1);
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), R"({"version":"1.10.10"})");
}

// Without a standard input the payload is empty, and what needs none still
// happens: a first install records the version, as version-remind does, though
// the first file either opens is descriptor 0.
TEST(VeskRobustness, AClosedStandardInputIsAnEmptyPayload) {
  Mismatch first_install;
  fs::remove(sentinel_path(first_install.home()));
  first_install.expect_quiet(run_missing(hook_idle(first_install.home()), MissingStream::stdin_closed));
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(first_install.home())), R"({"version":"1.10.10"})");
  EXPECT_EQ(tool::count_version_change_rows(first_install.home(), "test-vesk"), 0);

  Mismatch mismatch;  // no session, so no perch: nothing changes
  const auto before = tree_snapshot(mismatch.home());
  mismatch.expect_quiet(run_missing(hook_idle(mismatch.home()), MissingStream::stdin_closed));
  EXPECT_EQ(tree_snapshot(mismatch.home()), before);

  vesk_test::Home scratch;
  const runner::ToolOutput remind = run_missing(version_remind(scratch.path(), "1.10.9"), MissingStream::stdin_closed);
  EXPECT_TRUE(exited_with(remind, 0)) << describe(remind);
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(scratch.path())), R"({"version":"1.10.9"})");
}

TEST(VeskRobustness, ConcurrentMismatchingHooksQueueOneBlock) {
  Mismatch m;
  std::vector<std::unique_ptr<Started>> runs;
  for (int i = 0; i < 32; ++i) runs.push_back(std::make_unique<Started>(hook_idle(m.home())));
  for (const auto& run : runs) {
    const std::optional<int> status = run->wait_within(std::chrono::seconds(60));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_EQ(tool::count_version_change_rows(m.home(), "test-vesk"), 1);
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(m.home())), R"({"version":"1.10.10"})");
}

bool spool_intact(const fs::path& path) {
  if (!fs::exists(path)) return true;
  sqlite3* raw_db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw_db, SQLITE_OPEN_READWRITE, nullptr);
  const toolkit::SqliteDb db(raw_db);
  if (opened != SQLITE_OK) return false;
  sqlite3_stmt* raw_statement = nullptr;
  const int prepared = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &raw_statement, nullptr);
  const toolkit::SqliteStatement statement(raw_statement);
  if (prepared != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_ROW) return false;
  const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  return result != nullptr && std::string(result) == "ok";
}

// Kills hooks and reminders after random delays spread over a whole run:
// the sentinel always parses, the spool stays a sound database.
TEST(VeskRobustness, KilledRunsNeverLeaveATornSentinel) {
  Mismatch m;
  // The quickest of a few whole mismatch runs: a slow first run must not
  // stretch the delays past the runs they are meant to cut short.
  auto full_run = std::chrono::microseconds::max();
  for (int i = 0; i < 5; ++i) {
    fixtures::write_sentinel(m.home(), "1.10.9");
    const auto t0 = std::chrono::steady_clock::now();
    m.run_quiet(hook_idle(m.home()));
    full_run = std::min(full_run, std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - t0));
  }
  // The bound of the delays follows the runs: one that had ended before its
  // kill was shorter than its delay, so the bound shrinks; one cut short
  // lets it grow back. A load that changes midway (a spike over the runs
  // above made every delay too long for the quick runs after it) then still
  // leaves about two runs in three cut short.
  constexpr long kLeast = 1000;
  long bound = std::max<long>(kLeast, full_run.count() * 3 / 2);
  std::mt19937 random(20260516);
  int killed = 0;
  for (int i = 0; i < 200; ++i) {
    fixtures::write_sentinel(m.home(), "1.10.9");
    const runner::ToolCommand call = (i % 4 == 3) ? version_remind(m.home(), "1.10.8") : hook_idle(m.home());
    Started run(call);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, bound)(random)));
    const int status = run.kill();
    const bool cut_short = WIFSIGNALED(status);
    killed += cut_short ? 1 : 0;
    bound = cut_short ? bound + bound / 20 : std::max(kLeast, bound - bound / 10);
    const auto text = fixtures::read_whole_file(sentinel_path(m.home()));
    ASSERT_TRUE(text.has_value()) << "run " << i;
    ASSERT_EQ(vesk::parse_sentinel(*text).kind, vesk::SentinelReading::Kind::version) << "run " << i << ": " << *text;
  }
  EXPECT_GT(killed, 20) << "the delays must hit runs in flight";
  EXPECT_TRUE(spool_intact(spool_path(m.home(), "test-vesk")));
}

}  // namespace
