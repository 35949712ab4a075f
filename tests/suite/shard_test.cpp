// Shards: --shard INDEX/TOTAL and the GoogleTest and Bazel variables deal
// the selected cases round robin, each into exactly one shard; bad values
// end the run with status 2; TEST_SHARD_STATUS_FILE is touched.
#include "suite/shard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "suite/case_context.h"
#include "suite/home_dir.h"
#include "tests/suite/harness_run.h"

namespace {

using namespace harness_test;
using Variables = std::vector<std::pair<const char*, std::string>>;

void passes() {}

// Filled by notes_its_shard from inside a running case. take() hands over the entries and leaves
// the log empty, so a test can drop what earlier runs left before it counts its own.
Log shard_log;
// Leaves one "index/total" entry for each time the case runs, so the log shows both how often it
// ran and which shard it saw.
void notes_its_shard() {
  const suite::Shard shard = suite::case_shard();
  shard_log.add(std::to_string(shard.index) + "/" + std::to_string(shard.total));
}

// Registry order matters here: the expected shards below follow from each case's position. The
// last case is ignored with a reason, to show that an ignored case still takes a place in the
// deal.
constexpr suite::Trial kSeven[] = {trial("c0", passes), trial("c1", passes), trial("c2", passes),
                                   trial("c3", passes), trial("c4", passes), trial("c5", passes),
                                   trial("c6_ignored", passes, {}, true, "not here")};

// Adds --list to the arguments, so the cases are named and not run. A status other than 0 is
// reported with the error output, but the lines are still returned for the caller's own check.
std::vector<std::string> listed(const std::vector<std::string>& args, const Variables& variables = {}) {
  std::vector<std::string> with_list = args;
  with_list.push_back("--list");
  const Outcome r = run(kSeven, with_list, variables);
  EXPECT_EQ(r.status, 0) << r.err;
  return lines_of(r.out);
}

// The four ways to ask for shard `index` of four.
std::vector<std::pair<std::vector<std::string>, Variables>> shard_of_four(unsigned index) {
  // The last of the four ways sets both pairs of variables to the same shard, which is accepted;
  // pairs that disagree are among the bad values further down.
  const std::string i = std::to_string(index);
  return {{{"--shard", i + "/4"}, {}},
          {{}, {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", i}}},
          {{}, {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", i}}},
          {{}, {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", i}, {"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", i}}}};
}

TEST(Shard, FourShardsListEverySelectedCaseExactlyOnceRoundRobin) {
  for (std::size_t way = 0; way < 4; ++way) {
    std::map<std::string, unsigned> shard_of;
    for (unsigned index = 0; index < 4; ++index) {
      // The binding holds a copy of the chosen element. A reference would dangle, because the
      // vector returned by shard_of_four is gone at the end of this statement.
      const auto [args, variables] = shard_of_four(index)[way];
      for (const std::string& name : listed(args, variables)) {
        // Checked before the assignment below, which would otherwise overwrite the earlier shard
        // and hide a case dealt twice.
        EXPECT_FALSE(shard_of.contains(name)) << name << " in two shards";
        shard_of[name] = index;
      }
    }
    // A case at position p, counted from 0, lands in shard p % 4: c4 wraps round to 0, and
    // c6_ignored goes to 6 % 4 = 2. Comparing the whole map also catches a case that no shard
    // listed.
    EXPECT_EQ(shard_of, (std::map<std::string, unsigned>{
                            {"c0", 0}, {"c1", 1}, {"c2", 2}, {"c3", 3}, {"c4", 0}, {"c5", 1}, {"c6_ignored", 2}}))
        << way;
  }
  // The filters choose first; the shards deal what they chose.
  EXPECT_EQ(listed({"--skip", "c0", "--shard", "0/2"}), (std::vector<std::string>{"c1", "c3", "c5"}));
  EXPECT_EQ(listed({"--shard", "0/1"}).size(), 7u);
  // With six shards c5, at position 5, is alone in the last one; c6_ignored has already wrapped
  // round to shard 0.
  EXPECT_EQ(listed({"--shard", "5/6"}), std::vector<std::string>{"c5"});
  // The option wins over the variables.
  EXPECT_EQ(listed({"--shard", "1/4"}, {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "0"}}),
            (std::vector<std::string>{"c1", "c5"}));
  // Empty variables count as unset.
  EXPECT_EQ(listed({}, {{"GTEST_TOTAL_SHARDS", ""}, {"GTEST_SHARD_INDEX", ""}}).size(), 7u);
}

TEST(Shard, AShardRunsItsCasesAndCountsTheRestAsFilteredOut) {
  // Shard 2 of 4 holds positions 2 and 6, so two cases are announced and the other 7 - 2 = 5 count
  // as filtered out. One thread keeps the result lines in a fixed order, which the exact text
  // below relies on.
  const Outcome r = run(kSeven, {"--shard", "2/4", "--test-threads", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "\nrunning 2 tests\ntest c2 ... ok\ntest c6_ignored ... ignored, not here\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "test result: ok. 1 passed; 0 failed; 1 ignored; 0 measured; 5 filtered out;")) << r.out;
}

struct BadShard {
  std::vector<std::string> args;
  Variables variables;
  std::string error;  // a piece of the message
};

TEST(Shard, BadValuesEndTheRunWithStatusTwoAndSayWhy) {
  // In "a/b" both halves are bad and the message names the count, so the count is judged before
  // the index. The index's range depends on it: a count of 4 allows 0 to 3.
  const BadShard cases[] = {
      {{"--shard", "4/4"}, {}, "the shard index must be a whole number from 0 to 3"},
      {{"--shard", "0/0"}, {}, "the shard count must be a whole number from 1 to"},
      {{"--shard", "1"}, {}, "no '/' between the index and the count"},
      {{"--shard", "-1/4"}, {}, "the shard index"},
      {{"--shard", "a/b"}, {}, "the shard count"},
      {{}, {{"GTEST_TOTAL_SHARDS", "4"}}, "GTEST_TOTAL_SHARDS=\"4\" GTEST_SHARD_INDEX=(unset): both or neither must be set"},
      {{}, {{"TEST_SHARD_INDEX", "0"}}, "TEST_TOTAL_SHARDS=(unset) TEST_SHARD_INDEX=\"0\": both or neither"},
      {{}, {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "4"}}, "from 0 to 3"},
      {{}, {{"GTEST_TOTAL_SHARDS", "four"}, {"GTEST_SHARD_INDEX", "0"}}, "the shard count must be"},
      {{}, {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", " 1"}}, "the shard index must be"},
      {{},
       {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "1"}, {"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "2"}},
       "name shard 1/4, TEST_SHARD_INDEX/TEST_TOTAL_SHARDS shard 2/4: set one pair, or both alike"},
  };
  for (const BadShard& c : cases) {
    // Each bad value is tried on a real run and on a listing. Both must stop before anything
    // reaches standard output, so a caller reading the list never takes an empty shard for a good
    // one.
    for (bool list : {false, true}) {
      std::vector<std::string> args = c.args;
      if (list) args.push_back("--list");
      const Outcome r = run(kSeven, args, c.variables);
      EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
      EXPECT_EQ(r.out, "") << testing::PrintToString(args);
      EXPECT_TRUE(contains(r.err, "error: ")) << r.err;
      EXPECT_TRUE(contains(r.err, c.error)) << r.err;
    }
  }
}

TEST(Shard, TheStatusFileIsMadeOrTouchedAndOneThatCannotBeIsAnError) {
  suite::HomeDir dir;
  const std::filesystem::path made = dir.path() / "made";
  EXPECT_EQ(run(kSeven, {"c0"}, {{"TEST_SHARD_STATUS_FILE", made.native()}}).status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(made));

  const std::filesystem::path old = dir.path() / "old";
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // times are set back. A later flush would renew the modification time by itself.
  std::ofstream(old) << "kept";
  // Access and modification time, both 1000 seconds after the epoch, so that any touch by the run
  // gives a clearly later time.
  const timespec long_ago[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), long_ago, 0), 0);
  // A listing must touch the file too, not only a run that executes cases.
  EXPECT_EQ(run(kSeven, {"--list"}, {{"TEST_SHARD_STATUS_FILE", old.native()}, {"TEST_TOTAL_SHARDS", "2"},
                                      {"TEST_SHARD_INDEX", "1"}}).status, 0);
  struct stat after {};
  ASSERT_EQ(::stat(old.c_str(), &after), 0);
  EXPECT_GT(after.st_mtim.tv_sec, 1000);
  // The old content must survive: touching may not truncate a file that exists.
  std::ifstream kept(old);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");

  // The parent directory does not exist, so the file cannot be created; that is error 2, ENOENT,
  // in the message below.
  const std::string nowhere = (dir.path() / "no-such-dir" / "status").native();
  const Outcome r = run(kSeven, {}, {{"TEST_SHARD_STATUS_FILE", nowhere}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: cannot touch TEST_SHARD_STATUS_FILE \"" + nowhere +
                       "\": No such file or directory (os error 2)\n");
}

// A case that splits its own work is in every shard and reads which it is.
constexpr suite::Trial kWithASplitCase[] = {
    trial("a", passes), trial("b", passes),
    suite::Trial{"split", false, nullptr, {}, notes_its_shard, {}, true}, trial("c", passes)};

TEST(Shard, ACaseThatSplitsItsWorkIsInEveryShardAndReadsItsShare) {
  std::map<std::string, unsigned> times_listed;
  for (unsigned index = 0; index < 3; ++index) {
    const Outcome r = run(kWithASplitCase, {"--list", "--shard", std::to_string(index) + "/3"});
    for (const std::string& name : lines_of(r.out)) ++times_listed[name];
  }
  // Three shards list the splitting case three times, while each ordinary case still appears once
  // in total.
  EXPECT_EQ(times_listed, (std::map<std::string, unsigned>{{"a", 1}, {"b", 1}, {"c", 1}, {"split", 3}}));

  shard_log.take();
  for (unsigned index = 0; index < 3; ++index) run(kWithASplitCase, {"split", "--shard", std::to_string(index) + "/3"});
  // Without sharding the case reads 0/1, the whole of the work, so it needs no special path for an
  // unsharded run.
  run(kWithASplitCase, {"split"});
  EXPECT_EQ(shard_log.take(), (std::vector<std::string>{"0/3", "1/3", "2/3", "0/1"}));
  EXPECT_EQ(suite::case_shard().total, 1u);  // outside a case
}

}  // namespace
