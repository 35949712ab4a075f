// --format json: every line of standard output is one JSON object in the
// shape libtest prints, and the stream agrees with itself and with the
// console report's summary.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "suite/case_context.h"
#include "tests/suite/harness_run.h"
#include "toolkit/failure.h"

namespace {

using namespace harness_test;
using Json = nlohmann::json;

void passes() {}
void writes_and_passes() { suite::case_write("pass-output\n"); }
// The ESC byte in the output and the invalid UTF-8 byte in the message are two texts that JSON
// cannot hold as they are, so the reporter has to convert both for its line to parse.
void fails() {
  suite::case_write("fail-output \x1b[2J\n");
  toolkit::fail("it broke \xff");
}

// Two cases pass, one fails and one is ignored; `e_filtered` is there for `--skip filtered` to
// drop, and passes in runs without that filter. The numbers expected below (10 events, 5 tests, 3
// not run) follow from this table, so a new entry changes them.
constexpr suite::Trial kMixed[] = {
    trial("a_passes", passes),
    trial("b_fails", fails),
    trial("c_ignored", passes, {}, true, "needs a network"),
    trial("d_writes", writes_and_passes),
    trial("e_filtered", passes),
};

std::vector<Json> events_of(const std::string& out) {
  std::vector<Json> events;
  for (const std::string& line : lines_of(out)) {
    // With exceptions off, a malformed line gives a discarded value, which is no object: the check
    // below then fails and shows the line, and the remaining lines are still read.
    Json event = Json::parse(line, nullptr, false);
    EXPECT_TRUE(event.is_object()) << line;
    events.push_back(std::move(event));
  }
  return events;
}

TEST(JsonFormat, EachLineParsesAndTheStreamAgreesWithTheSummary) {
  // On three threads the events of different cases may interleave, so the loop below checks order
  // per name and not across the stream.
  for (const char* threads : {"1", "3"}) {
    const Outcome r = run(kMixed, {"--format", "json", "--skip", "filtered", "--test-threads", threads});
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(r.err, "");
    const std::vector<Json> events = events_of(r.out);
    // Four cases are left after the skip: 4 starts, 4 results and the suite's two events make 10.
    // The assertion also guards front() and back() below against an empty vector.
    ASSERT_EQ(events.size(), 10u) << r.out;
    EXPECT_EQ(events.front(), Json::parse(R"({"type":"suite","event":"started","test_count":4})"));
    std::map<std::string, std::string> started_then_ended;  // name -> its result event
    std::map<std::string, std::size_t> results;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      const Json& e = events[i];
      ASSERT_EQ(e.at("type"), "test") << e;
      const std::string name = e.at("name");
      if (e.at("event") == "started") {
        EXPECT_FALSE(started_then_ended.contains(name)) << e;
        // An empty string marks a case that has started and not ended; its result replaces it, so
        // a second result finds a non-empty value.
        started_then_ended[name] = "";
        continue;
      }
      ASSERT_TRUE(started_then_ended.contains(name)) << "a result before its start: " << e;
      EXPECT_EQ(started_then_ended[name], "") << "two results: " << e;
      started_then_ended[name] = e.at("event");
      ++results[e.at("event")];
    }
    EXPECT_EQ(started_then_ended, (std::map<std::string, std::string>{
                                      {"a_passes", "ok"}, {"b_fails", "failed"}, {"c_ignored", "ignored"}, {"d_writes", "ok"}}));
    const Json& summary = events.back();
    EXPECT_EQ(summary.at("type"), "suite");
    EXPECT_EQ(summary.at("event"), "failed");
    // The tallies come from the stream itself, here 2 ok, 1 failed and 1 ignored, so a summary
    // that miscounts its own events is caught.
    EXPECT_EQ(summary.at("passed"), results["ok"]);
    EXPECT_EQ(summary.at("failed"), results["failed"]);
    EXPECT_EQ(summary.at("ignored"), results["ignored"]);
    EXPECT_EQ(summary.at("measured"), 0);
    EXPECT_EQ(summary.at("filtered_out"), 1);
    EXPECT_TRUE(summary.at("exec_time").is_number());
    // The key belongs to a run that was cut short; compare the `--fail-fast` run below, which has
    // it.
    EXPECT_FALSE(summary.contains("not_run"));

    // The console report of the same run counts the same.
    const Outcome pretty = run(kMixed, {"--skip", "filtered", "--test-threads", threads});
    EXPECT_TRUE(contains(pretty.out, "test result: FAILED. 2 passed; 1 failed; 1 ignored; 0 measured; 1 filtered out;"))
        << pretty.out;
  }
}

TEST(JsonFormat, AFailureCarriesItsBlockAndAPassItsOutputOnlyWhenAsked) {
  std::map<std::string, Json> results;
  for (const Json& e : events_of(run(kMixed, {"--format", "json"}).out))
    if (e.contains("name") && e.at("event") != "started") results[e.at("name")] = e;
  // Not UTF-8: U+FFFD; a control character: a JSON escape, harmless on a terminal.
  EXPECT_EQ(results.at("b_fails").at("stdout"), "fail-output \x1b[2J\nit broke \xef\xbf\xbd\n");
  EXPECT_TRUE(results.at("b_fails").at("exec_time").is_number());
  EXPECT_FALSE(results.at("d_writes").contains("stdout"));
  EXPECT_EQ(results.at("c_ignored").at("message"), "needs a network");

  const Outcome shown = run(kMixed, {"--format", "json", "--show-output", "d_writes"});
  // Searches the raw line, where the line feed must still be a backslash and an n; parsing would
  // have undone the escape.
  EXPECT_TRUE(contains(shown.out, R"("stdout":"pass-output\n")")) << shown.out;
  EXPECT_FALSE(contains(run(kMixed, {"--format", "json"}).out, "\x1b"));
}

TEST(JsonFormat, TheSuiteEventsNameTheSeedTheRoundAndWhatFailFastLeft) {
  const std::vector<Json> events =
      events_of(run(kMixed, {"--format", "json", "--shuffle-seed", "5", "--repeat", "2", "--test-threads", "1"}).out);
  std::vector<Json> starts;
  for (const Json& e : events)
    if (e.at("type") == "suite" && e.at("event") == "started") starts.push_back(e);
  // One start for each of the two rounds; it must hold before starts[1] is read.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], Json::parse(R"({"type":"suite","event":"started","test_count":5,"shuffle_seed":5,"round":1})"));
  // The second round's seed is the given one plus one: 5, then 6.
  EXPECT_EQ(starts[1].at("shuffle_seed"), 6);

  const Json last =
      events_of(run(kMixed, {"--format", "json", "--fail-fast", "--test-threads", "1"}).out).back();
  // On one thread `a_passes` ends, `b_fails` stops the run, and the other three are left: 1 + 1 +
  // 3 = 5. `c_ignored` counts as not run here, not as ignored.
  EXPECT_EQ(last.at("passed"), 1);
  EXPECT_EQ(last.at("failed"), 1);
  EXPECT_EQ(last.at("not_run"), 3);
}

TEST(JsonFormat, ListStaysPlainAndAnUnknownFormatIsABadCommandLine) {
  EXPECT_EQ(run(kMixed, {"--format", "json", "--list", "a_"}).out, "a_passes\n");
  const Outcome bad = run(kMixed, {"--format", "terse"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
}

}  // namespace
