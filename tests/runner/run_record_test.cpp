#include "runner/run_record.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

runner::RunRecord record() {
  runner::RunRecord r;
  r.argv = {"/bin/vesk", "hook-idle"};
  r.working_directory = "/srv/app dir";
  r.status = "exit code 3";
  r.seconds = 0.0125;
  return r;
}

TEST(RunRecord, TheEnvironmentShowsOnlyWhatDiffersFromTheSuites) {
  runner::RunRecord r = record();
  r.environment = {"KEPT=same", "CHANGED=new", "ADDED=\x1b[1m", "ODD-NAME=x"};
  const std::vector<std::string> suite = {"KEPT=same", "CHANGED=old", "GONE=secret"};
  const std::string text = runner::render_run_record(r, 2, suite);
  EXPECT_TRUE(text.starts_with("tool run 2: exit code 3 (wall time 0.013 s)\n")) << text;
  EXPECT_TRUE(contains(text, "\n  argv: \"/bin/vesk\" \"hook-idle\"\n  cwd: \"/srv/app dir\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: ADDED=\"\\u{1b}[1m\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: CHANGED=\"new\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env set: \"ODD-NAME\"=\"x\"\n")) << text;
  EXPECT_TRUE(contains(text, "\n  env removed: GONE\n")) << text;
  EXPECT_FALSE(contains(text, "KEPT")) << text;
  EXPECT_FALSE(contains(text, "secret")) << "a removed variable's value is not shown\n" << text;
}

TEST(RunRecord, StreamsShowTheirLengthAndACutShowsTheTotal) {
  runner::RunRecord r = record();
  r.payload = std::string("{\0}", 3);
  r.stdout_bytes = "x";
  r.stdout_total = 1;
  r.stderr_bytes = std::string(runner::kRecordedBytes, 'e');
  r.stderr_total = 5'000'000;
  const std::string text = runner::render_run_record(r, 1, {});
  EXPECT_TRUE(contains(text, "\n  stdin: \"{\\0}\" (3 bytes)\n")) << text;
  EXPECT_TRUE(contains(text, "\n  stdout: \"x\" (1 byte)\n")) << text;
  EXPECT_TRUE(contains(text, "\n  stderr: \"" + std::string(runner::kRecordedBytes, 'e') + "\" (first " +
                                 std::to_string(runner::kRecordedBytes) + " of 5000000 bytes)\n"));

  r.payload.reset();
  EXPECT_TRUE(contains(runner::render_run_record(r, 1, {}), "\n  stdin: none (closed at once)\n"));
}

TEST(RunRecord, StatusInWords) {
  EXPECT_EQ(runner::status_words(3 << 8), "exit code 3");
  EXPECT_EQ(runner::status_words(0), "exit code 0");
  EXPECT_EQ(runner::status_words(SIGSEGV), "signal 11 (SIGSEGV)");
  EXPECT_EQ(runner::status_words(SIGKILL | 0x80), "signal 9 (SIGKILL)");  // a core dump is not part of the words
  EXPECT_EQ(runner::timed_out_words(std::chrono::seconds(60)), "timed out after 60 s");
  EXPECT_EQ(runner::timed_out_words(std::chrono::milliseconds(1500)), "timed out after 1.5 s");
}

}  // namespace
