#include "suite/replay_script.h"

#include <system_error>
#include <vector>

namespace suite {

namespace {

// Starts the command (env -i ...) in a group of its own, ends the group at
// the time limit and after the exit, and says how the tool ended. Perl is in
// every Debian installation (perl-base is essential) and, unlike the shell,
// tells an exit code of 139 from a death by signal 11. No single quote, so
// the program fits in a single-quoted shell word.
constexpr std::string_view kRunner = R"PERL(
use strict; use warnings; use POSIX (); use Config;
my ($limit, $recorded, @command) = @ARGV;
die "replay: the time limit must be a number of seconds, got $limit\n"
  unless $limit =~ /\A[0-9]+(?:\.[0-9]+)?\z/ && $limit > 0;
my @names = split " ", $Config{sig_name};
my $pid = fork();
die "replay: cannot fork: $!\n" unless defined $pid;
if ($pid == 0) {
  setpgrp(0, 0);
  { no warnings "exec"; exec { $command[0] } @command; }
  print STDERR "replay: cannot run $command[0]: $!\n";
  POSIX::_exit(127);
}
my $timed_out = 0;
$SIG{ALRM} = sub { $timed_out = 1; kill "KILL", -$pid; };
alarm(POSIX::ceil($limit));
while (waitpid($pid, 0) != $pid) { die "replay: cannot wait: $!\n" unless $!{EINTR}; }
my $status = $?;
alarm(0);
kill "KILL", -$pid;
my $signal = $status & 127;
my $words = $timed_out ? "timed out after $limit s"
  : $signal ? "signal $signal (SIG$names[$signal])"
  : "exit code " . ($status >> 8);
print STDERR "replay: $words (recorded: $recorded)\n";
exit($signal ? 128 + $signal : $status >> 8);
)PERL";

// Makes the files of the copied home whose path matches `pattern` (at any
// depth, links not followed) that name `owner` in a JSON member whose name
// matches `members` name `now` instead, and prints how many it changed. The
// suite's own process, the owner in the run, is gone by the time of a
// replay, and a tool that checks owners would take its files for stale.
constexpr std::string_view kOwnerRenamer = R"PERL(
use strict; use warnings;
my ($root, $pattern, $members, $owner, $now) = @ARGV;
my $changed = 0;
sub visit {
  my ($dir) = @_;
  opendir(my $listing, $dir) or return;
  my @names = grep { $_ ne "." && $_ ne ".." } readdir($listing);
  closedir($listing);
  for my $name (@names) {
    my $path = "$dir/$name";
    next if -l $path;
    if (-d _) { visit($path); next; }
    next unless -f _ && $pattern ne "" && $path =~ m{$pattern};
    open(my $in, "<", $path) or next;
    my $text = do { local $/; <$in> };
    close($in);
    next unless $text =~ s/("(?:$members)"\s*:\s*)$owner(?![0-9.eE])/$1$now/g;
    my $mode = (stat $path)[2] & 07777;
    chmod($mode | 0200, $path);
    open(my $out, ">", $path) or die "replay: cannot rewrite $path: $!\n";
    print $out $text;
    close($out) or die "replay: cannot rewrite $path: $!\n";
    chmod($mode, $path);
    ++$changed;
  }
}
visit($root);
print "$changed\n";
)PERL";

std::string header(std::size_t number, std::string_view case_name, const ReplayVariables& variables) {
  std::string text = "#!/bin/sh\n";
  text += "# Replays tool run " + std::to_string(number) + " of the case " + std::string(case_name) + ":\n";
  text += R"SH(# the same argument vector, environment, working directory and standard
# input, against a fresh copy of the home as it was just before the run
# (home/ beside this script), made at the path the run's environment names.
# Files in the copy that named the suite's process as their owner
# (alive during the run) name this script's process instead, which lives as
# long as the tool runs; the first line on standard error then says so.
# The copy stays there afterwards; the next replay replaces it.
#
)SH";
  text += "#   " + std::string(variables.wrapper) + "\n";
  text += R"SH(#       words put before the program, inside the run's exact environment,
#       e.g. 'strace -f -o trace' or 'gdb -batch -ex run -ex bt --args'
)SH";
  text += "#   " + std::string(variables.time_limit) + "\n";
  text += R"SH(#       the time limit in seconds instead of the recorded one
#
# Standard output and standard error are the tool's; then one line on
# standard error gives the status beside the recorded one, and a second
# where the home was left. Exit status: the
# tool's exit code, or 128 plus the number of the signal that ended it.
set -eu
)SH";
  return text;
}

// Replaces the home only when this replay, or one beside it, made it. The
// birth time joins device and inode because a directory made where a removed
// copy stood often gets the freed inode back; a file system that keeps no
// birth time shows 0 there.
constexpr std::string_view kRestoreHome = R"SH(here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd -P)
made="$here/../$(basename -- "$home").made"
if [ -e "$home" ] || [ -L "$home" ]; then
  if [ ! -L "$home" ] && [ -f "$made" ] && [ "$(stat -c %d:%i:%.9W -- "$home")" = "$(cat -- "$made")" ]; then
    chmod -R u+rwx -- "$home" 2>/dev/null || true  # the tool may have made parts read-only
    rm -rf -- "$home"
  else
    echo "replay: $home is in the way and was not made by a replay; move it away first" >&2
    exit 125
  fi
fi
cp -a -- "$here/home" "$home"
stat -c %d:%i:%.9W -- "$home" > "$made"
)SH";

// The script runs the program from the run's working directory; a relative
// program was found from the suite's, as the spawn found it.
std::vector<std::string> replayed_argv(std::vector<std::string> argv) {
  if (!argv.empty() && std::filesystem::path(argv.front()).is_relative()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(argv.front(), ec);
    if (!ec) argv.front() = absolute.native();
  }
  return argv;
}

}  // namespace

std::string shell_word(std::string_view text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  word += '\'';
  return word;
}

std::string replay_script(const runner::RunRecord& run, std::size_t number, const std::filesystem::path& home,
                          std::string_view case_name, long suite_pid, const SuiteIdentity& suite) {
  const OwnerFiles& owner_files = suite.owner_files;
  const ReplayVariables& variables = suite.replay_variables;
  std::string text = header(number, case_name, variables);
  text += "home=" + shell_word(home.native()) + "\n";
  text += kRestoreHome;
  const std::string owner = std::to_string(suite_pid);
  text += "renamer=" + shell_word(kOwnerRenamer) + "\n";
  text += "owned=$(perl -e \"$renamer\" -- \"$home\" " + shell_word(owner_files.path_pattern) + " " +
          shell_word(owner_files.members) + " " + owner +
          " $$) || exit 125\n";
  text += "if [ \"$owned\" -gt 0 ]; then\n";
  text += "  [ \"$owned\" -eq 1 ] && files=" + shell_word(owner_files.one) + " || files=" + shell_word(owner_files.many) +
          "\n";
  text += "  echo \"replay: the owner pid " + owner +
          " (the suite's process, alive during the run) is now $$ (this replay's, alive while the tool runs)"
          " in $owned $files of the home\" >&2\n";
  text += "fi\n";
  text += "cd -- " + shell_word(run.working_directory.native()) + "\n";
  text += "runner=" + shell_word(kRunner) + "\n";
  if (!run.streams.empty()) {
    text += "echo " + shell_word("replay: the run had " + run.streams + "; this replay gives the tool three pipes") +
            " >&2\n";
  }
  text += "set -f +e\n";
  text += "cat -- \"$here/payload\" | perl -e \"$runner\" -- \"${" + std::string(variables.time_limit) + ":-" + runner::seconds_text(run.time_limit) + "}\" " +
          shell_word(run.status) + " \\\n  env -i --";
  for (const std::string& entry : run.environment) text += " \\\n  " + shell_word(entry);
  text += " \\\n  ${" + std::string(variables.wrapper) + "-}";
  for (const std::string& argument : replayed_argv(run.argv)) text += " \\\n  " + shell_word(argument);
  text += "\nstatus=$?\n";
  text += "echo \"replay: the home is left at $home\" >&2\n";
  text += "exit $status\n";
  return text;
}

}  // namespace suite
