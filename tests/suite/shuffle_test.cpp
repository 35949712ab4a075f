// --shuffle and --shuffle-seed: an order that differs from the registry's,
// printed with its seed, and the same order again from that seed.
#include "suite/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "tests/suite/harness_run.h"

namespace {

using namespace harness_test;

// Every case of kTwelve adds its number here, so the log's order is the order in which the cases
// ran.
Log order_log;

// A case's function takes no arguments, so the number is a template argument and each instance is
// a function of its own.
template <int N>
void logs_its_number() {
  order_log.add(std::to_string(N));
}

constexpr suite::Trial kTwelve[] = {
    trial("n00", logs_its_number<0>), trial("n01", logs_its_number<1>), trial("n02", logs_its_number<2>),
    trial("n03", logs_its_number<3>), trial("n04", logs_its_number<4>), trial("n05", logs_its_number<5>),
    trial("n06", logs_its_number<6>), trial("n07", logs_its_number<7>), trial("n08", logs_its_number<8>),
    trial("n09", logs_its_number<9>), trial("n10", logs_its_number<10>), trial("n11", logs_its_number<11>),
};

// The numbers as the log holds them, without the leading zero that the case names have.
const std::vector<std::string> kRegistryOrder = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};

// The cases in the order one thread ran them, and the harness's output.
std::pair<std::vector<std::string>, std::string> ran(std::vector<std::string> args) {
  // With a single thread the log shows the harness's chosen order and not the chance timing of
  // several threads.
  args.insert(args.end(), {"--test-threads", "1"});
  // Drops entries of earlier runs, which would otherwise come before this run's.
  order_log.take();
  const Outcome r = run(kTwelve, args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return {order_log.take(), r.out};
}

TEST(Shuffle, IsAPermutationFixedByItsSeed) {
  for (std::size_t count : {0u, 1u, 2u, 16u, 100u}) {
    std::vector<std::size_t> order = suite::shuffled_order(count, 42);
    EXPECT_EQ(order, suite::shuffled_order(count, 42));
    // Sorted, the order must be exactly 0 to count - 1, so no index is missing or repeated; counts
    // 0 and 1 are the edge cases.
    std::sort(order.begin(), order.end());
    std::vector<std::size_t> identity(count);
    std::iota(identity.begin(), identity.end(), std::size_t{0});
    EXPECT_EQ(order, identity) << count;
  }
  // Fixed across machines and builds: mt19937_64's output and the draws are ours.
  EXPECT_EQ(suite::shuffled_order(5, 1), suite::shuffled_order(5, 1));
  EXPECT_NE(suite::shuffled_order(16, 1), suite::shuffled_order(16, 2));
}

TEST(Shuffle, ASeededRunDiffersFromRegistryOrderAndReplaysByItsSeed) {
  const auto [first, out] = ran({"--shuffle-seed", "7"});
  EXPECT_TRUE(contains(out, "\nrunning 12 tests (shuffle seed: 7)\n")) << out;
  EXPECT_NE(first, kRegistryOrder);
  std::vector<std::string> sorted = first;
  // Compares as numbers: as text "10" would come before "2", and the result would not match
  // kRegistryOrder.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  EXPECT_EQ(sorted, kRegistryOrder);
  EXPECT_EQ(ran({"--shuffle-seed", "7"}).first, first);
  // GoogleTest's spelling of the options must give the same order for the same seed.
  EXPECT_EQ(ran({"--gtest_shuffle", "--gtest_random_seed=7"}).first, first);
  EXPECT_NE(ran({"--shuffle-seed", "8"}).first, first);
  // The result lines come in the order run.
  std::string lines;
  // Pads a one-digit number to match the case name: "3" becomes "test n03 ... ok".
  for (const std::string& n : first) lines += "test n" + std::string(n.size() == 1 ? "0" : "") + n + " ... ok\n";
  EXPECT_TRUE(contains(out, lines)) << out;
}

TEST(Shuffle, AnUnseededRunPrintsTheSeedThatReplaysIt) {
  const auto [first, out] = ran({"--shuffle"});
  std::smatch seed;
  // An assertion that ends the test, since without a match there is no seed to replay. The match
  // points into out, which therefore has to outlive it.
  ASSERT_TRUE(std::regex_search(out, seed, std::regex("running 12 tests \\(shuffle seed: ([0-9]+)\\)\n"))) << out;
  EXPECT_EQ(ran({"--shuffle-seed", seed[1]}).first, first);
}

TEST(Shuffle, WithoutTheOptionOneThreadKeepsRegistryOrderAndPrintsNoSeed) {
  const auto [order, out] = ran({});
  EXPECT_EQ(order, kRegistryOrder);
  EXPECT_TRUE(contains(out, "\nrunning 12 tests\n")) << out;
}

TEST(Shuffle, EachRoundHasItsOwnSeedWhichReplaysThatRound) {
  const auto [rounds, out] = ran({"--shuffle-seed", "7", "--repeat", "3"});
  for (const char* header : {"(round 1 of 3, shuffle seed: 7)", "(round 2 of 3, shuffle seed: 8)",
                             "(round 3 of 3, shuffle seed: 9)"})
    EXPECT_TRUE(contains(out, std::string("\nrunning 12 tests ") + header + "\n")) << out;
  // Three rounds of twelve cases share one log. The size must hold before the iterators below cut
  // out entries 12 to 23, the second round, which ran with seed 7 + 1 = 8.
  ASSERT_EQ(rounds.size(), 36u);
  const std::vector<std::string> second(rounds.begin() + 12, rounds.begin() + 24);
  EXPECT_EQ(second, ran({"--shuffle-seed", "8"}).first);
}

TEST(Shuffle, BadSeedsAndRepeatsAreBadCommandLines) {
  // 18446744073709551616 is 2^64, one more than a 64-bit seed can hold; the largest that fits is
  // accepted below. An empty seed and a trailing space are refused as well.
  for (const char* seed : {"-1", "x", "18446744073709551616", "", "1 "}) {
    const Outcome r = run(kTwelve, {"--shuffle-seed", seed});
    EXPECT_EQ(r.status, 2) << seed;
    EXPECT_EQ(r.out, "") << seed;
  }
  EXPECT_EQ(run(kTwelve, {"--shuffle-seed", "18446744073709551615", "--list"}).status, 0);
  for (const char* repeat : {"0", "-1", "x", "1000000001"}) {
    const Outcome r = run(kTwelve, {"--repeat", repeat});
    EXPECT_EQ(r.status, 2) << repeat;
    EXPECT_EQ(r.out, "") << repeat;
  }
}

}  // namespace
