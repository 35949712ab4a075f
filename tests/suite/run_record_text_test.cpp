/*
 * Builds run records by hand, renders them with suite::run_record_text and looks for exact pieces
 * of the text, so no tool is started. Both tests begin from the same base record and change only
 * the fields they judge.
 */
#include "suite/run_record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

runner::RunRecord record() {
  runner::RunRecord r;
  r.argv = {"/bin/vesk", "hook-idle"};
  r.working_directory = "/srv/app dir";
  r.status = "exit code 3";
  // As a binary fraction 0.0125 lies just above the tie, so three decimals give 0.013, not 0.012.
  r.seconds = 0.0125;
  return r;
}

TEST(RunRecordText, TheEnvironmentShowsOnlyWhatDiffersFromTheSuites) {
  runner::RunRecord r = record();
  r.environment = {"KEPT=same", "CHANGED=new", "ADDED=\x1b[1m", "ODD-NAME=x"};
  const std::vector<std::string> suite = {"KEPT=same", "CHANGED=old", "GONE=secret"};
  const std::string text = suite::run_record_text(r, 2, suite);
  EXPECT_TRUE(text.starts_with("tool run 2: exit code 3 (wall time 0.013 s)\n")) << text;
  // The newlines at both ends pin whole lines, and here also that cwd directly follows argv.
  EXPECT_TRUE(contains(text, "\n  argv: \"/bin/vesk\" \"hook-idle\"\n  cwd: \"/srv/app dir\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: ADDED=\"\\u{1b}[1m\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: CHANGED=\"new\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: \"ODD-NAME\"=\"x\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env removed: GONE\n")) << text;
  EXPECT_FALSE(contains(text, "KEPT")) << text;
  EXPECT_FALSE(contains(text, "secret")) << "a removed variable's value is not shown\n" << text;
}

TEST(RunRecordText, StreamsShowTheirLengthAndACutShowsTheTotal) {
  runner::RunRecord r = record();
  // The explicit length 3 keeps the NUL and the brace after it; without it the string would end at
  // "{".
  r.payload = std::string("{\0}", 3);
  r.out = {"x", 1};
  const std::string cut(suite::kRecordedBytes, 'e');
  // The second member is the stream's full length, larger than the bytes kept, which calls for the
  // "first N of" wording.
  r.err = {cut, 5'000'000};
  const std::string text = suite::run_record_text(r, 1, {});
  EXPECT_TRUE(contains(text, "\n  stdin: \"{\\0}\" (3 bytes)\n")) << text;
  EXPECT_TRUE(contains(text, "\n  stdout: \"x\" (1 byte)\n")) << text;
  EXPECT_TRUE(contains(text, "\n  stderr: \"" + cut + "\" (first " +
                                 std::to_string(suite::kRecordedBytes) + " of 5000000 bytes)\n"));

  r.payload.reset();
  EXPECT_TRUE(contains(suite::run_record_text(r, 1, {}), "\n  stdin: none (closed at once)\n"));
}

}  // namespace
