#pragma once
// The harness: selects trials from a registry by the command line, runs them
// on worker threads, reports each as it ends, prints failures and a summary,
// and gives the process exit status.
//
// Command line (libtest conventions):
//   [FILTER...]          run trials whose name contains any FILTER (union)
//   --exact              filters match whole names only
//   --skip FILTER        leave out trials whose name contains FILTER (repeatable)
//   --list               print the selected names in registry order, one a line
//                        (a table case followed by its rows, table_rows.h)
//   --test-threads N     worker threads (default: hardware concurrency; 1 = strict registry order)
//   --nocapture          let case output go straight to standard error
//   --show-output        also show the captured output of passing cases
//   --junit FILE         write a JUnit XML report
//   --keep-failed        keep the home directory of a failed case, with a replay
//                        script per tool run (replay.h), and print their paths
//   --color auto|always|never
//   --ignored            run only the cases marked ignored
//   --include-ignored    run the ignored cases too
//   --report-tool-time   after the summary: "tool time: X s of Y s" (tool runs vs wall time),
//                        then the lines cases noted about their time
//   --shuffle            run in a random order, its seed printed (also --gtest_shuffle)
//   --shuffle-seed N     shuffle with seed N (also --gtest_random_seed=N)
//   --repeat N           N rounds of the selection, each reported whole
//   --until-failure      rounds until one fails (with --repeat N, at most N)
//   --fail-fast          start no case after the first failure
//   --format pretty|json the console report, or libtest's JSON stream (json_reporter.h)
//   --shard INDEX/TOTAL  run one shard of the selection (shard.h; also the
//                        GoogleTest and Bazel sharding variables)
//   -h, --help           the options, the exit statuses and the variables read
//
// With several rounds, round K shuffles with the seed plus K-1, so that
// --shuffle-seed replays any one of them.
//
// Exit status: 0 when every selected case passed (also when none was
// selected), 101 when any failed (or the JUnit report could not be
// written), 2 on a bad command line or sharding variable (or a shard status
// file that cannot be touched), 128 + the signal on SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 or SIGALRM, and 141 when the output was
// closed (SIGPIPE) (toolkit/interrupt.h): the running case unwinds, no other
// case starts, and the summary and the JUnit report are left out.

#include <iosfwd>

#include "suite/suite_identity.h"
#include "suite/trial.h"

namespace suite {

int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry);

// The same with the streams made explicit, for the harness's own tests.
int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry, std::ostream& out,
                std::ostream& err);

}  // namespace suite
