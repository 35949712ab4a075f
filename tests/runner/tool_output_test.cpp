/*
 * Checks the views a ToolOutput gives of its raw fields, without running a tool. with_status and
 * with_stdout each fill one field, and tables of rows compare the status views and the quiet test
 * with what is expected. The last test covers the decoded text.
 */
#include "runner/tool_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

runner::ToolOutput with_status(int wait_status) {
  runner::ToolOutput output;
  output.wait_status = wait_status;
  return output;
}

// The other fields keep their defaults, so stdout_quiet has only these bytes to go by.
runner::ToolOutput with_stdout(std::string bytes) {
  runner::ToolOutput output;
  output.stdout_bytes = std::move(bytes);
  return output;
}

// exit_code is empty for a death by signal, which is not a success either.
struct StatusCase {
  const char* name;
  int wait_status;
  bool success;
  std::optional<int> exit_code;
  std::string text;
};
using StatusTest = test_support::NamedRows<StatusCase>;

TEST_P(StatusTest, ViewsOfTheWaitStatus) {
  const StatusCase& c = GetParam();
  const runner::ToolOutput output = with_status(c.wait_status);
  EXPECT_EQ(output.success(), c.success);
  EXPECT_EQ(output.exit_code(), c.exit_code);
  EXPECT_EQ(output.status_text(), c.text);
}

// W_EXITCODE puts the code in the second byte and the signal in the low bits: W_EXITCODE(3, 0) is
// 768. WCOREFLAG is a further bit, which the text reports while the signal number stays 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTest,
    testing::Values(StatusCase{"exit_0", W_EXITCODE(0, 0), true, 0, "exit status: 0"},
                    StatusCase{"exit_3", W_EXITCODE(3, 0), false, 3, "exit status: 3"},
                    StatusCase{"exit_255", W_EXITCODE(255, 0), false, 255, "exit status: 255"},
                    StatusCase{"killed", W_EXITCODE(0, SIGKILL), false, std::nullopt, "signal: 9 (SIGKILL)"},
                    StatusCase{"core", W_EXITCODE(0, SIGSEGV) | WCOREFLAG, false, std::nullopt,
                               "signal: 11 (SIGSEGV) (core dumped)"}),
    test_support::row_name);

struct QuietCase {
  const char* name;
  std::string bytes;
  bool quiet;
};
using QuietTest = test_support::NamedRows<QuietCase>;

TEST_P(QuietTest, TrimmedDecodedStdoutIsEmpty) {
  EXPECT_EQ(with_stdout(GetParam().bytes).stdout_quiet(), GetParam().quiet);
}

// E3 80 80 is U+3000, a white space. An ill-formed byte decodes to U+FFFD and E2 80 8B is U+200B;
// neither is trimmed, so the output is not quiet.
INSTANTIATE_TEST_SUITE_P(Cases, QuietTest,
                         testing::Values(QuietCase{"nothing", "", true},
                                         QuietCase{"line_feed", "\n", true},
                                         QuietCase{"unicode_white_space", " \xE3\x80\x80\r\n", true},
                                         QuietCase{"text", " x\n", false},
                                         QuietCase{"ill_formed_byte", "\xFF", false},
                                         QuietCase{"zero_width_space", "\xE2\x80\x8B", false}),
                         test_support::row_name);

TEST(ToolOutputText, DecodedButNotTrimmed) {
  runner::ToolOutput output = with_stdout(" a\xFF\n");
  // C0 never occurs in well-formed UTF-8, so it becomes one U+FFFD.
  output.stderr_bytes = "\xC0\n";
  EXPECT_EQ(output.stdout_text(), " a\xEF\xBF\xBD\n");
  EXPECT_EQ(output.stderr_text(), "\xEF\xBF\xBD\n");
}

}  // namespace
