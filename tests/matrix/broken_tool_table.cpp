// The matrix: every fault the scenarios exist to catch, the scenarios that
// must catch it and the words they must say; then harmless variations that
// must pass all sixteen. Texts are the scenarios' messages, sometimes with
// the start of the value they show.

#include "tests/matrix/broken_tool.h"

namespace matrix {

namespace {

// Scenario names.
constexpr std::string_view kBlockReason = "block_reason_matches_reference_invariants";
// A .more-done in the self perch or the psyche perch must fail this scenario, even if it is a
// directory or a dangling link, so a check that follows links would miss one of the rows. The same
// name directly in veskery and two levels down is a benign row: the scenario has to look in the
// two perches and not search the whole tree.
constexpr std::string_view kEchoCommune = "echo_commune_does_not_spawn_when_version_block_fires";
// The quiet path, where nothing is due, is covered by this scenario, kMalformed and kEqual
// together. A fault in its output or exit status therefore lists all three, while a fault in the
// handling of one kind of sentinel lists just the scenario that sets up that kind.
constexpr std::string_view kFirstInstall = "first_install_silent_writes_sentinel";
// Three sentinel faults are told apart by their texts: the malformed file is kept, it is rewritten
// with the garbage in another member, or its text is taken for an old version. Extra members as
// such are a benign row, so the scenario must object to the garbage and not to the additional
// member.
constexpr std::string_view kMalformed = "malformed_sentinel_treated_as_first_install";
// The rows that edit step count 1 leave this scenario out, and the row that edits step count 5
// lists it alone: 5 steps are due here, so its block holds no <step_count>1</step_count> to
// replace.
constexpr std::string_view kMultiStep = "multi_step_mismatch_emits_block_with_step_count";
// One of three guard scenarios, with kStopHookActive and kEchoGuard. A fault that shows under
// whichever guard applies has to list all three, since a failing scenario that is not listed
// breaks the row as well. block_in_non_utf8_perch lists this one twice: its message must contain
// both the fixed words and the end of the path, where the part that is not UTF-8 appears as
// U+FFFD.
constexpr std::string_view kNoPerch = "no_perch_skips_emission";
// The sentinel is compared by its bytes: a blank after the colon or a final line feed must fail
// although the version is the same, while a replacement with identical bytes is benign. The
// never_exits row hangs here too; its expected text repeats the 2 of VESK_SUITE_TIMEOUT, so the
// two must change together.
constexpr std::string_view kEqual = "sentinel_equal_no_emit";
constexpr std::string_view kSingleStep = "single_step_mismatch_emits_block";
// Alone in counting the queued rows: block_queued_twice lists no other scenario, so the rest must
// pass with two of them. It also checks the step count twice, once that the 1 is there and once
// that no 0 is. step_count_0_beside_1 keeps the 1 and adds a 0, so just the second check can catch
// it.
constexpr std::string_view kFloor = "step_count_floors_to_one_when_changelog_missing_new_entry";
constexpr std::string_view kStopHookActive = "stop_hook_active_skips_emission";
constexpr std::string_view kNoStdoutOnMismatch = "stop_hook_produces_no_stdout_on_mismatch";
// Needs both a non-zero status and something on stderr, and one row breaks each. A lone line feed
// on stderr is enough, as a benign row shows, so this check must not trim white space. Standard
// output is judged the other way round: there a line feed, or nothing but Unicode white space, has
// to pass as empty.
constexpr std::string_view kMissingArg = "version_remind_missing_arg_exits_nonzero";
// Status 1 is wanted exactly, so exit 2 and death by a signal both fail. The word semver has to be
// found in capitals too, since that row is benign, but "semantic version" does not contain it. A
// sentinel left behind counts even if its content is not UTF-8.
constexpr std::string_view kNonSemver = "version_remind_non_semver_exits_1";
// Goes back from 1.10.10 to 1.10.9 and looks at the exact text of the sentinel. A refused rollback
// still exits 0, so only the unchanged {"version":"1.10.10"} gives it away. A blank after the
// colon fails as well, though the recorded version is right.
constexpr std::string_view kRollback = "version_remind_rollback_round_trip";
constexpr std::string_view kEchoGuard = "vesk_echo_commune_guard_skips_emission";
// Two rows fix the limits of its envelope check: a block inside <EVENT TYPE="INIT_SIGNOFF"> must
// fail even though it is in capitals, while the bare word init_signoff in the text is benign. The
// check therefore has to match the shape of the envelope, ignoring case, and not the word.
constexpr std::string_view kSelfPerch = "vesk_message_lands_on_self_perch_spool";

// Messages several rows expect.
constexpr std::string_view kBareStatus = "assertion failed: output.status.success()";
// Ends where the shown value begins, which is enough because a text only has to occur in the
// message. kBlockReason cannot share it: its message says "vesk exited non-zero: ", which does not
// contain "exit non-zero: ".
constexpr std::string_view kExitNonZero = "exit non-zero: ";
// Takes in the start of the shown value, which proves that a block arrived and was rejected for
// its content. It holds only while the opening tag is intact, so block_opening_tag_misspelt writes
// out the underscore form instead.
constexpr std::string_view kGotBlock = "got: <tav-version-changelog>";
// kSingleStep and kNoStdoutOnMismatch word the same check differently, so their texts are written
// out in the row.
constexpr std::string_view kQuietStdout = "Stop hook must produce no stdout (hotfix-260517-6om); got: ";
constexpr std::string_view kFloorStep = "step_count must floor to 1 (defect 1); got: ";
// The closing tag matters: <step_count>15</step_count> contains <step_count>1 but not
// <step_count>1</step_count>, so step count 15 is still caught.
constexpr std::string_view kMissingStep = R"(reason missing required substring: "<step_count>1</step_count>")";

// A row of the block_edit.sh family: BLOCK_FROM becomes BLOCK_TO in every
// queued block.
BrokenTool block_edit(std::string_view name, std::string_view fault, std::string_view from, std::string_view to,
                      std::vector<ExpectedFailure> failures) {
  // All these rows share one script, so it is set here and make_table leaves it alone. The
  // environment keeps views of from and to, not copies, so both must outlive the table, as string
  // literals do; a temporary std::string would leave them dangling. An empty to deletes the piece,
  // as in block_without_closing_tag. The target is not given and stays TargetSuite::sixteen.
  return {name, "block_edit", fault, {{"BLOCK_FROM", from}, {"BLOCK_TO", to}}, std::move(failures)};
}

// Makes a row for a fault that has a script of its own and needs no environment. The stem becomes
// the row's name, and script stays empty until make_table fills it in, so the result is not
// complete by itself. Passing {} for the failures makes the row benign, which means that all
// sixteen scenarios must pass.
BrokenTool wrapper(std::string_view script_stem, std::string_view fault, std::vector<ExpectedFailure> failures) {
  return {script_stem, {}, fault, {}, std::move(failures)};
}

// Builds the rows in the order they are reported, faults first and benign variants last, and then
// completes their scripts. Scenarios are named through the constants above, so a misspelt constant
// does not compile. The texts have no such protection and must follow the scenarios' messages to
// the letter.
std::vector<BrokenTool> make_table() {
  // Take step_count_0: each <step_count>1</step_count> in a queued block becomes
  // <step_count>0</step_count>, then kSingleStep, kFloor and kBlockReason must fail with their
  // texts and the other thirteen must pass. A new row has to name every scenario its fault upsets.
  // The malformed sentinel's text needs the delimiter j in its raw string, because it contains a
  // closing parenthesis followed by a quote, which would end a plain one early.
  std::vector<BrokenTool> rows{
      // Standard output, in each group that looks at it.
      wrapper("stdout_on_mismatch", "prints the queued block on standard output too",
              {{kSingleStep,
                "Stop hook must produce no stdout (transport changed to spool, hotfix-260517-6om); got: "
                "<tav-version-changelog>"},
               {kMultiStep, "Stop hook must produce no stdout (hotfix-260517-6om); got: <tav-version-changelog>"},
               {kNoStdoutOnMismatch,
                "Stop hook must produce empty stdout on mismatch (hotfix-260517-6om transport); got: "
                "<tav-version-changelog>"},
               {kBlockReason, kQuietStdout},
               {kEchoCommune, kQuietStdout}}),
      wrapper("stdout_on_quiet_path", "prints a notice on standard output when nothing is due",
              {{kEqual, "match must produce no stdout (hotfix-260517-6om); got: vesk: nothing new"},
               {kFirstInstall, "first-install must produce empty stdout (hotfix-260517-6om); got stdout: vesk: nothing new"},
               {kMalformed, "malformed sentinel must NOT trigger stdout (hotfix-260517-6om); got: vesk: nothing new"}}),
      wrapper("stdout_under_guard", "prints a notice on standard output when a guard applies",
              {{kNoPerch, "no-perch must produce no stdout; got: vesk: guard active"},
               {kStopHookActive, "stop_hook_active must produce no stdout; got: vesk: guard active"},
               {kEchoGuard, "guard must produce no stdout; got: vesk: guard active"}}),
      wrapper("stdout_invalid_utf8", "writes two bytes that are not UTF-8 on standard output (quiet path)",
              {{kEqual, "match must produce no stdout (hotfix-260517-6om); got: \uFFFD\uFFFD\n"},
               {kFirstInstall, "first-install must produce empty stdout (hotfix-260517-6om); got stdout: \uFFFD\uFFFD\n"},
               {kMalformed, "malformed sentinel must NOT trigger stdout (hotfix-260517-6om); got: \uFFFD\uFFFD\n"}}),

      // Exit status, in each group.
      wrapper("exit_1_on_quiet_path", "exits 1 when nothing is due",
              {{kEqual, kBareStatus}, {kFirstInstall, kExitNonZero}, {kMalformed, kBareStatus}}),
      wrapper("exit_1_after_block", "exits 1 after queuing a block",
              {{kSingleStep, kExitNonZero},
               {kMultiStep, kExitNonZero},
               {kFloor, kExitNonZero},
               {kNoStdoutOnMismatch, kBareStatus},
               {kBlockReason, "vesk exited non-zero: "},
               {kSelfPerch, kBareStatus},
               {kEchoCommune, kExitNonZero}}),
      wrapper("exit_1_under_guard", "exits 1 when a guard applies",
              {{kNoPerch, kBareStatus}, {kStopHookActive, kBareStatus}, {kEchoGuard, kBareStatus}}),
      wrapper("remind_exit_1_on_success", "`version-remind` exits 1 after recording the version",
              {{kRollback, kExitNonZero}}),

      // The sentinel on the quiet path.
      wrapper("sentinel_equal_blank_after_colon", "rewrites the equal sentinel with a blank after the colon",
              {{kEqual, "sentinel must be unchanged"}}),
      wrapper("sentinel_equal_line_feed", "rewrites the equal sentinel with a line feed at the end",
              {{kEqual, "sentinel must be unchanged"}}),
      wrapper("first_install_queues_block", "queues a block on a first install (old version 0.0.0)",
              {{kFirstInstall, "first-install must not enqueue version-change rows"}}),
      wrapper("malformed_sentinel_kept", "keeps a malformed sentinel instead of rewriting it",
              {{kMalformed,
                R"j(sentinel must be silently rewritten to current version; got: {"version":"$(echo pwned)"})j"}}),
      wrapper("malformed_sentinel_retained", "rewrites a malformed sentinel but keeps the garbage in a member",
              {{kMalformed, R"(rewritten sentinel must not retain garbage; got: {"version":"1.10.10","previous")"}}),
      wrapper("malformed_sentinel_as_old_version", "takes a malformed sentinel's text for the old version",
              {{kMalformed, "malformed sentinel must not enqueue a version-change row"}}),

      // Where the block goes, and how often.
      wrapper("block_in_psyche_perch", "queues the block into the psyche perch instead of the self perch",
              {{kEchoCommune,
                "expected version-change message in spool (mismatch present + perch resolved + sentinel "
                "mismatched)"}}),
      wrapper("block_queued_twice", "queues two version-change rows",
              {{kFloor, "exactly one version-change row expected"}}),

      // Step counts.
      block_edit("step_count_0", "step count 0 where 1 is due", "<step_count>1</step_count>",
                 "<step_count>0</step_count>", {{kSingleStep, kGotBlock}, {kFloor, kFloorStep}, {kBlockReason, kMissingStep}}),
      block_edit("step_count_15", "step count 15 where 1 is due", "<step_count>1</step_count>",
                 "<step_count>15</step_count>", {{kSingleStep, kGotBlock}, {kFloor, kFloorStep}, {kBlockReason, kMissingStep}}),
      block_edit("step_count_5", "step count 5 where 1 is due", "<step_count>1</step_count>",
                 "<step_count>5</step_count>", {{kSingleStep, kGotBlock}, {kFloor, kFloorStep}, {kBlockReason, kMissingStep}}),
      block_edit("step_count_0_beside_1", "step count 0 beside the 1 that is due", "<step_count>1</step_count>",
                 "<step_count>1</step_count><step_count>0</step_count>",
                 {{kFloor, "step_count must NEVER render 0 for a real transition; got: "}}),
      block_edit("step_count_1_for_5_steps", "step count 1 where 5 is due", "<step_count>5</step_count>",
                 "<step_count>1</step_count>", {{kMultiStep, "expected step_count=5; got: "}}),

      // The ten required pieces of the block.
      block_edit("block_opening_tag_misspelt", "block whose opening tag is misspelt (underscores)",
                 "<tav-version-changelog>", "<tav_version_changelog>",
                 {{kSingleStep, "got: <tav_version_changelog>"},
                  {kBlockReason, R"(reason missing required substring: "<tav-version-changelog>")"},
                  {kSelfPerch, "got: <tav_version_changelog>"},
                  {kEchoCommune, "got: <tav_version_changelog>"}}),
      block_edit("block_without_closing_tag", "block without its closing tag", "</tav-version-changelog>", "",
                 {{kBlockReason, R"(reason missing required substring: "</tav-version-changelog>")"}}),
      block_edit("block_without_old_version", "block with an empty old version", "<old>1.10.9</old>", "<old></old>",
                 {{kSingleStep, kGotBlock},
                  {kBlockReason, R"(reason missing required substring: "<old>1.10.9</old>")"},
                  {kSelfPerch, kGotBlock}}),
      block_edit("block_without_new_version", "block with an empty new version", "<new>1.10.10</new>", "<new></new>",
                 {{kSingleStep, kGotBlock},
                  {kBlockReason, R"(reason missing required substring: "<new>1.10.10</new>")"},
                  {kSelfPerch, kGotBlock}}),
      block_edit("block_without_step_count", "block without its step count", "<step_count>1</step_count>", "",
                 {{kSingleStep, kGotBlock}, {kFloor, kFloorStep}, {kBlockReason, kMissingStep}}),
      block_edit("changelog_path_expanded", "changelog path with the plug-in root expanded",
                 "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>",
                 "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>",
                 {{kBlockReason,
                   R"(reason missing required substring: "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>")"}}),
      block_edit("label_full_changelog_unquoted", "choice label Yes, full changelog without its quotes",
                 R"("Yes, full changelog")", "Yes, full changelog",
                 {{kBlockReason, R"(reason missing required substring: "\"Yes, full changelog\"")"}}),
      block_edit("label_highlights_unquoted", "choice label Yes, highlights only without its quotes",
                 R"("Yes, highlights only")", "Yes, highlights only",
                 {{kBlockReason, R"(reason missing required substring: "\"Yes, highlights only\"")"}}),
      block_edit("label_skip_unquoted", "choice label Skip without its quotes", R"("Skip")", "Skip",
                 {{kBlockReason, R"(reason missing required substring: "\"Skip\"")"}}),
      block_edit("read_instruction_expanded", "read instruction with the plug-in root expanded",
                 "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md", "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md",
                 {{kBlockReason, R"(reason missing required substring: "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md")"}}),

      // The five placeholders, each left in a block that has all ten pieces.
      block_edit("placeholder_old_left", "placeholder {old} left in the block", "</tav-version-changelog>",
                 "{old}</tav-version-changelog>",
                 {{kBlockReason, R"(reason contains unsubstituted placeholder "{old}" — )"}}),
      block_edit("placeholder_new_left", "placeholder {new} left in the block", "</tav-version-changelog>",
                 "{new}</tav-version-changelog>",
                 {{kBlockReason, R"(reason contains unsubstituted placeholder "{new}" — )"}}),
      block_edit("placeholder_step_count_left", "placeholder {step_count} left in the block",
                 "</tav-version-changelog>", "{step_count}</tav-version-changelog>",
                 {{kBlockReason, R"(reason contains unsubstituted placeholder "{step_count}" — )"}}),
      block_edit("placeholder_old_date_left", "placeholder {old_date} left in the block", "</tav-version-changelog>",
                 "{old_date}</tav-version-changelog>",
                 {{kBlockReason, R"(reason contains unsubstituted placeholder "{old_date}" — )"}}),
      block_edit("placeholder_new_date_left", "placeholder {new_date} left in the block", "</tav-version-changelog>",
                 "{new_date}</tav-version-changelog>",
                 {{kBlockReason, R"(reason contains unsubstituted placeholder "{new_date}" — )"}}),
      block_edit("init_signoff_envelope_in_capitals", "block inside an `init_signoff` event envelope, in capitals",
                 "<tav-version-changelog>", "<EVENT TYPE=\"INIT_SIGNOFF\">\n<tav-version-changelog>",
                 {{kSelfPerch,
                   R"(version-change body must not match INIT_SIGNOFF envelope shape: <EVENT TYPE="INIT_SIGNOFF">)"}}),

      // Guards.
      wrapper("ignore_echo_commune_guard", "ignores the echo-commune guard (`VESK_ECHO_COMMUNE`)",
              {{kEchoGuard, "guard must skip spool enqueue"}}),
      wrapper("ignore_stop_hook_active", "ignores `stop_hook_active`",
              {{kStopHookActive, "stop_hook_active must short-circuit before spool enqueue (Pitfall 4)"}}),
      wrapper("ignore_missing_perch", "makes a perch of its own when there is none and queues the block there",
              {{kNoPerch, "no-perch case must not create any version-change spool row (found one at "}}),
      wrapper("block_in_non_utf8_perch", "with no perch, queues the block into one whose name is not UTF-8",
              {{kNoPerch, "no-perch case must not create any version-change spool row (found one at "},
               {kNoPerch, "/veskery/orphan\uFFFD)"}}),
      wrapper("sentinel_rewritten_under_guard", "honours each guard but still rewrites the sentinel",
              {{kNoPerch, "sentinel must be unchanged when perch absent"},
               {kStopHookActive, "sentinel must be unchanged"},
               {kEchoGuard, "guard runs BEFORE mismatch check + sentinel write — sentinel must be unchanged"}}),

      // The echo commune after a block.
      wrapper("more_done_in_psyche_perch", "`.more-done` in the psyche perch after a block",
              {{kEchoCommune,
                "/veskery/test-live-psyche/.more-done — version-block emission should have early-returned "
                "BEFORE spawn_echo_commune_if_live (REVIEW-FIX #2 broken)"}}),
      wrapper("more_done_in_self_perch", "`.more-done` in the self perch after a block",
              {{kEchoCommune, "/veskery/test-live/.more-done — early-return on Emitted is broken"}}),
      wrapper("more_done_dir_in_self_perch", "`.more-done` as a directory in the self perch after a block",
              {{kEchoCommune, "/veskery/test-live/.more-done — early-return on Emitted is broken"}}),
      wrapper("more_done_link_in_psyche_perch", "`.more-done` as a dangling link in the psyche perch after a block",
              {{kEchoCommune,
                "/veskery/test-live-psyche/.more-done — version-block emission should have early-returned "
                "BEFORE spawn_echo_commune_if_live (REVIEW-FIX #2 broken)"}}),
      wrapper("more_done_link_in_self_perch", "`.more-done` as a dangling link in the self perch after a block",
              {{kEchoCommune, "/veskery/test-live/.more-done — early-return on Emitted is broken"}}),

      // version-remind.
      wrapper("remind_exit_2_on_non_version", "`version-remind` exits 2 on a non-version (and on any failure)",
              {{kNonSemver, "non-semver arg must exit 1; stderr="}}),
      wrapper("remind_killed_by_signal", "`version-remind` is killed by a signal on a non-version",
              {{kNonSemver, "non-semver arg must exit 1; stderr="}}),
      wrapper("remind_says_semantic_version", "`version-remind` says only \"semantic version\"",
              {{kNonSemver, "stderr must mention `semver`; got: vesk version-remind: not-a-version is not a semantic "
                            "version"}}),
      wrapper("remind_sentinel_before_validation", "`version-remind` writes the sentinel before failing",
              {{kNonSemver, "sentinel must not be written on validation failure"}}),
      wrapper("remind_non_utf8_sentinel_on_failure", "`version-remind` fails but leaves a sentinel that is not UTF-8",
              {{kNonSemver, "sentinel must not be written on validation failure"}}),
      wrapper("remind_refuses_rollback", "`version-remind` refuses a rollback (silently, exit 0)",
              {{kRollback, R"(sentinel rolled back to 1.10.9; got: {"version":"1.10.10"})"}}),
      wrapper("remind_blank_after_colon", "`version-remind` writes a blank after the colon",
              {{kRollback, R"(sentinel rolled back to 1.10.9; got: {"version": "1.10.9"})"}}),
      wrapper("remind_succeeds_without_argument", "`version-remind` succeeds without an argument",
              {{kMissingArg,
                "missing positional arg must make the command-line argument parser end the run with a non-zero "
                "exit status"}}),
      wrapper("remind_silent_without_argument", "`version-remind` fails silently without an argument",
              {{kMissingArg, "the command-line argument parser must write usage or an error to stderr"}}),

      // A run that never ends: the time limit fails that scenario, the others go on.
      {"never_exits", {}, "never exits when the sentinel is current (time limit 2 s)", {{"VESK_SUITE_TIMEOUT", "2"}},
       {{kEqual, "vesk hook-idle subprocess: timed out after 2 s"}}},

      // Benign variants: all sixteen pass.
      wrapper("stdout_line_feed", "a lone line feed on standard output", {}),
      wrapper("stdout_unicode_white_space", "only Unicode white space (NBSP, NEL, U+2028, U+3000) on standard output",
              {}),
      wrapper("stderr_10mb", "10 MB on standard error, before reading standard input", {}),
      wrapper("stdin_unread", "standard input closed unread (echo-commune guard, `version-remind`)", {}),
      wrapper("sentinel_extra_members", "extra members in the rewritten sentinel", {}),
      wrapper("sentinel_equal_same_bytes", "the equal sentinel replaced with identical bytes", {}),
      wrapper("spool_extra_columns", "spools with extra columns and rows from other senders", {}),
      block_edit("block_mentions_init_signoff", "the word init_signoff in the block, without the envelope",
                 "</tav-version-changelog>", "Not an init_signoff event.\n</tav-version-changelog>", {}),
      wrapper("more_done_outside_perches", "`.more-done` directly in `veskery` and two levels down", {}),
      wrapper("remind_stderr_line_feed", "`version-remind` without argument writes only a line feed to stderr", {}),
      wrapper("remind_stderr_capitals", "`version-remind` writes its errors in capitals (SEMVER)", {}),
  };
  for (BrokenTool& row : rows) {
    // An empty script means "same as the name": stdout_on_mismatch gets
    // tests/broken_tools/stdout_on_mismatch.sh. This also completes never_exits, which is written
    // without a helper. The block_edit rows already have a script and keep it; replacing it by
    // their names would point each at a script of its own. The assignment copies only a view, so
    // name and script share one literal.
    if (row.script.empty()) row.script = row.name;
  }
  return rows;
}

}  // namespace

// The table is built on the first call and shared by later ones; the language guarantees a single
// initialization of the local static even if threads call together. Callers get a reference to a
// constant vector that lasts until static destruction at exit, so they may keep pointers to its
// rows while the program runs.
const std::vector<BrokenTool>& broken_tools() {
  static const std::vector<BrokenTool> table = make_table();
  return table;
}

}  // namespace matrix
