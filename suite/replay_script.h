#pragma once
// The shell script that re-runs one recorded tool run by hand. It makes a
// fresh copy of the run's starting home (home/ beside the script) at the path
// the run's environment names (the owner its files name, the suite's
// process, made the script's own, which is alive while the tool runs),
// enters the run's working directory, feeds the
// payload (payload beside the script) through a pipe, and starts the program
// with exactly the recorded argument vector and environment (`env -i`), in a
// process group of its own under the same time limit. The tool's standard
// output and error are the script's own; one line on standard error then
// gives the status in the suite's words beside the recorded one, a second
// where the home was left, and the script exits with the tool's exit code (128 plus the signal's number for a
// signal). The copy stays for inspection; the next replay replaces it, but
// never a directory that a replay did not make.
//
// The caller's environment may hold, for the script itself, the suite's
// `replay_variables`: words put before the program, inside the exact
// environment (`strace -f -o trace`, `gdb -batch -ex run -ex bt --args`), and
// the time limit in seconds instead of the recorded one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/run_record.h"
#include "suite/suite_identity.h"

namespace suite {

// The script of run `number` of its case. `suite_pid`: the suite's process,
// which the home's `suite.owner_files` name as their owner (the fixtures
// write it).
std::string replay_script(const runner::RunRecord& run, std::size_t number, const std::filesystem::path& home,
                          std::string_view case_name, long suite_pid, const SuiteIdentity& suite);

// `text` as one word of a POSIX shell: in single quotes, each ' as '\''.
std::string shell_word(std::string_view text);

}  // namespace suite
