/*
 * Assembles the closing part of the help as one string: the exit statuses, an entry for each
 * environment variable, then a note on the replay scripts. The suite's own variables come before
 * the harness's table, and both pass through the same two-column layout, so their meanings line
 * up. Nothing is printed here; the caller gets the text.
 */
#include "suite/help_text.h"

#include <algorithm>
#include <vector>

#include "suite/shard.h"

namespace suite {

namespace {

constexpr std::string_view kExitStatuses =
    "Exit status:\n"
    "  0       every selected case passed (also when none was selected)\n"
    "  101     a case failed, or the JUnit report could not be written\n"
    "  2       a bad command line or sharding variable, or a shard status file that cannot be touched\n"
    "  128+N   ended by signal N: 130 SIGINT (Ctrl-C), 143 SIGTERM, 129 SIGHUP, and SIGQUIT,\n"
    "          SIGUSR1, SIGUSR2 and SIGALRM; 141 when the output was closed (SIGPIPE)\n";

// The harness's own, after the suite's.
constexpr VariableNote kHarnessVariables[] = {
    {"GTEST_TOTAL_SHARDS", "with GTEST_SHARD_INDEX: run that shard, as --shard INDEX/TOTAL does"},
    {"GTEST_SHARD_INDEX", "the shard to run, 0 to GTEST_TOTAL_SHARDS-1"},
    {"TEST_TOTAL_SHARDS", "with TEST_SHARD_INDEX (as Bazel sets them): the same; both pairs set must agree"},
    {"TEST_SHARD_INDEX", "the shard to run, 0 to TEST_TOTAL_SHARDS-1"},
    {kShardStatusVariable, "a file touched before the run, as Bazel asks of a test that shards"},
    {"TMPDIR", "where each case's home is made (else TMP, TEMP or TEMPDIR; default /tmp)"},
};

// Names this long or shorter share their line with the meaning.
constexpr std::size_t kNameColumn = 24;

// The meaning starts after 27 characters whichever branch runs: TMPDIR takes 2 of indent, 6 of
// name and 19 of padding, while a long name is followed by a line feed and 27 spaces.
void append_variable(std::string& text, const VariableNote& note) {
  text += "  " + std::string(note.name);
  // The bound also keeps the unsigned subtraction from wrapping: a name of 24 characters still
  // gets one space, one of 26 would ask for a huge string.
  if (note.name.size() <= kNameColumn)
    text += std::string(kNameColumn + 1 - note.name.size(), ' ');
  else
    text += "\n" + std::string(kNameColumn + 3, ' ');
  text += std::string(note.meaning) + "\n";
}

std::string replay_note(const ReplayVariables& replay) {
  // An empty wrapper name drops the whole note, the time limit's entry included.
  if (replay.wrapper.empty()) return {};
  std::string text = "\nThe replay scripts that --keep-failed writes read:\n";
  append_variable(text, {replay.wrapper, "words put before the program (strace, gdb, valgrind)"});
  append_variable(text, {replay.time_limit, "the time limit in seconds instead of the recorded one"});
  return text;
}

}  // namespace

std::string help_footer(const SuiteIdentity& suite) {
  std::string text = "\n" + std::string(kExitStatuses) + "\nEnvironment:\n";
  for (const VariableNote& note : suite.variables) append_variable(text, note);
  for (const VariableNote& note : kHarnessVariables) append_variable(text, note);
  text += "Empty sharding variables count as unset.\n" + replay_note(suite.replay_variables);
  return text;
}

}  // namespace suite
