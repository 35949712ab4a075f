// The robustness suite's rows: faults that pass all sixteen, each with the
// robustness case that must catch it and the words it must say (where the
// input's label depends on timing, only its start); then the test build of
// vesk with no fault chosen, which must pass every case.

#include "tests/matrix/broken_tool.h"

namespace matrix {

namespace {

// Case names.
constexpr std::string_view kConcurrentStopHooks = "concurrent_stop_hooks_queue_one_block";
// The row first_perch_in_name_order names this case. Its expected words run to the end of the
// path, `created: veskery/aaa-other/spool.db`, because that path lies inside the home and does not
// vary. The fault thus shows as a spool appearing in the other session's perch.
constexpr std::string_view kFirstPerchOfAnother = "first_perch_in_name_order_of_another_session_gets_nothing";
// Four rows share this case, so the words must tell their faults apart: no block delivered, a path
// created at a further turn, a changed descriptor, a file outside the home. For
// file_in_working_directory the words come in two pieces, up to `created: ` and from
// `/cwd/vesk-hook.log`, which leaves out the directory before them.
constexpr std::string_view kHostPayload = "host_payload_with_other_members_delivers";
// Where a generated home holds a drawn name or version, the row's words are cut around it and
// given as several entries under this same case. For example, nested_old_version_first has four
// pieces: they fix `"version":"1.10.9"` and `→ 1.10.10 in p (step count 1)` but leave open the
// nested member and its version. Changing the generator's draw or the wording of a turn can
// therefore fail these rows although the tools are unchanged.
constexpr std::string_view kGenerated = "generated_homes_follow_the_contract";
// The label after `kill "` depends on when the kill landed, so sentinel_torn_in_place gives that
// start and, as a second entry, the sentence about the sentinel. The text after `got: ` is left
// open too, as it is whatever the torn write left.
constexpr std::string_view kKilledRuns = "killed_runs_leave_a_whole_sentinel_and_a_sound_spool";
// The pieces for follow_sentinel_link stop at `changed: ` and resume at
// `/elsewhere/last-seen-version.json (content)`, since the directory above `elsewhere` is not
// fixed by the table.
constexpr std::string_view kLinks = "links_out_of_the_home_are_never_written_through";
// Two rows meet this case on the same input, `not JSON`, and are told apart by the check that
// fails: crash_on_bad_payload by the exit status, with signal 11, stdout_on_bad_payload by the
// text on standard output.
constexpr std::string_view kPayloadHostile = "payload_hostile_inputs_are_survived";
// A tool that accepts the JSON at the front sees an old version and queues a block, so the
// expected words end in `got: 1 version-change rows` where a first install must queue none.
constexpr std::string_view kSentinelCutShort = "sentinel_with_trailing_text_or_cut_short_is_first_install";
// The expected words stop at `created: `, because what follows is a path outside the home that the
// table cannot know beforehand.
constexpr std::string_view kSessionIdPath = "session_id_is_never_a_path";
// Rows share inputs here, and the words keep them apart. On `not a database` one row changes the
// spool and another rewrites the sentinel. On `rows of other senders` the text of
// other_senders_rows_deleted stops at `(table messages: `, while change_other_senders_row goes on
// to name rowid 1. That last row also expects kGenerated to fail, which makes it the one row here
// that names two cases.
constexpr std::string_view kSpoolHostile = "spool_hostile_inputs_are_survived";

// Makes a row whose fault lives in a script of its own. The stem serves as both the row's name and
// its script, and run_suite appends `.sh` and looks in the tools directory: `crash_on_bad_payload`
// runs `crash_on_bad_payload.sh`. Renaming a row therefore means renaming its script as well.
BrokenTool row(std::string_view script_stem, std::string_view fault, std::vector<ExpectedFailure> failures) {
  // The members are filled by position. The empty braces are the environment, so run_suite sets no
  // variable beyond its common ones. The target makes check_row run the sixteen against the tool
  // first and then the robustness cases; with another target the row would be held against the
  // sixteen alone.
  return {script_stem, script_stem, fault, {}, std::move(failures), TargetSuite::robustness};
}

// A fault of the test build vesk_faulty, chosen by VESK_FAULT.
BrokenTool switched(std::string_view fault_name, std::string_view fault, std::vector<ExpectedFailure> failures) {
  // These rows share the script `fault_switch.sh` and differ in the variable alone, so the row's
  // name must be spelled exactly as the test build knows the fault. For example,
  // `no_sentinel_lock` becomes `VESK_FAULT=no_sentinel_lock`. The script finds the test build
  // through VESK_FAULTY, which run_suite sets when that path is given; this is why main refuses a
  // robustness run without `--faulty-vesk`.
  return {fault_name, "fault_switch", fault, {{"VESK_FAULT", fault_name}}, std::move(failures),
          TargetSuite::robustness};
}

// Builds the whole table in one go. The case names it uses are constexpr, so they are ready
// however early the first call comes. A case name must match the suite's `--list` output to the
// letter, since run_suite passes names after `--exact`; when none of a row's cases is registered,
// the robustness suite is not started and the row fails on the missing names.
std::vector<BrokenTool> make_table() {
  // The order here is the order in which results are printed, after the rows of the sixteen,
  // though start_order starts these first. A row with an empty failure list is a benign one:
  // robustness_row_check then passes no case names, so the suite is not narrowed to a few cases.
  // The rows written out in braces include two that switched() cannot express:
  // own_directory_short_wait needs a second variable, and no_fault must set none.
  return {
      switched("no_sentinel_lock", "no lock around the sentinel's read-decide-write (test build)",
               {{kConcurrentStopHooks, R"(round ")"},
                {kConcurrentStopHooks, "exactly one version-change row expected; got: "}}),
      row("sentinel_torn_in_place", "rewrites the sentinel in place in two writes, with a pause between",
          {{kKilledRuns, R"(kill ")"},
           {kKilledRuns, "sentinel must be a whole sentinel holding the old or the new version; got: "}}),
      row("crash_on_bad_payload", "dies of SIGSEGV on a payload that is not JSON",
          {{kPayloadHostile, R"(payload "not JSON": exit status must be 0; got: signal: 11 (SIGSEGV))"}}),
      row("stdout_on_bad_payload", "text on standard output for a payload that is not JSON",
          {{kPayloadHostile, R"(payload "not JSON": stdout must be quiet; got: vesk: payload is not JSON; ignored)"}}),
      row("corrupt_spool_replaced", "deletes a spool that is not a database and makes it anew",
          {{kSpoolHostile, R"(spool "not a database": only the sentinel and the perch's spool may change; )"
                          "changed: veskery/test-vesk/spool.db (content)"}}),
      row("other_senders_rows_deleted", "deletes other senders' rows after queuing its block",
          {{kSpoolHostile, R"(spool "rows of other senders": rows already in the spool must stay as they were; )"
                          "changed: veskery/test-vesk/spool.db (table messages: "}}),
      row("session_id_as_path", "a file whose path is built from the session id",
          {{kSessionIdPath, R"(session id "../../x, payload only": nothing outside the home may change; created: )"}}),
      row("sentinel_rewritten_after_failed_enqueue", "rewrites the sentinel although the block could not be queued",
          {{kSpoolHostile, R"(spool "not a database": sentinel must be unchanged when the block could not be )"
                          R"(delivered; got: {"version":"1.10.10"})"}}),
      row("stop_hook_active_present", "takes a payload carrying `stop_hook_active` at all (false too) as active",
          {{kHostPayload,
            R"(payload "the host's Stop payload": the block must be delivered; got: 0 version-change rows)"}}),
      row("first_perch_in_name_order", "queues into the first ready perch in name order, whatever its session",
          {{kFirstPerchOfAnother,
            R"(perch "another session": only the sentinel and the perch's spool may change; created: )"
            "veskery/aaa-other/spool.db"}}),
      row("sentinel_json_prefix_taken", "takes a sentinel of JSON followed by other text for a valid one",
          {{kSentinelCutShort, R"(sentinel "JSON followed by text": a first install must queue nothing and record )"
                              "the new version; got: 1 version-change rows"}}),

      // Found only among generated homes, each shrunk to its smallest home and turns.
      switched("stop_hook_active_last_only", "`stop_hook_active` honoured only as the payload's last member (test build)",
               {{kGenerated, "home {sentinel 1.10.9; perches: p (session test-session); no changelog}; turn 1: "
                             R"(hook-idle {"stop_hook_active":true,"session_id":"test-session"} -> turn 1: )"
                             "expected no block, the sentinel unchanged; got one block 1.10.9 → 1.10.10 in p "}}),
      switched("prerelease_of_own_as_equal",
               "a recorded pre-release of the own version taken as the own version (test build)",
               {{kGenerated, "home {sentinel 2.0.0-rc.1.2; perches: p (session test-session, live); no changelog}"},
                {kGenerated, "expected one block 2.0.0-rc.1.2 → 2.0.0 in p, the sentinel holding 2.0.0; got no block, "
                             "the sentinel unchanged"}}),
      switched("build_metadata_as_first_install", "a recorded version with build metadata read as none (test build)",
               {{kGenerated, "home {sentinel 1.10.10+build.5; no perches; no changelog}; turn 1: hook-idle {} -> turn 1: "
                             R"(expected no block, the sentinel unchanged; got no block, the sentinel now {"version":"1.10.10"})"}}),
      switched("nested_session_id_first",
               "a descriptor's `session_id` read from a nested object before its own (test build)",
               {{kGenerated, R"(":{"session_id":"another)"},
                {kGenerated, R"(turn 1: hook-idle {"session_id":"test-session"} -> turn 1: expected one block 1.10.9 → )"
                             "1.10.10 in p, the sentinel holding 1.10.10; got no block, the sentinel unchanged"}}),
      switched("old_version_from_changelog",
               "the block's old version taken from the changelog's release below the new one (test build)",
               {{kGenerated, "home {sentinel 1.10.5; perches: p (session test-session); the six-entry changelog}"},
                {kGenerated, "expected one block 1.10.5 → 1.10.10 in p (step count 5), the sentinel holding 1.10.10; "
                             "got one block 1.10.9 → 1.10.10 in p (step count 5)"}}),

      row("changelog_from_home", "reads `CHANGELOG.md` from `TAV_HOME` instead of `CLAUDE_PLUGIN_ROOT`",
          {{kGenerated, "perches: p (session test-session, live); the six-entry changelog in a plug-in root of its own}"},
           {kGenerated, "expected one block 1.10.5 → 1.10.10 in p (step count 5), the sentinel holding 1.10.10; got one "
                        "block 1.10.5 → 1.10.10 in p (step count 1)"}}),
      switched("blob_body_beside_prerelease",
               "the block queued as a BLOB where its old version has a pre-release or build metadata (test build)",
               {{kGenerated, "home {sentinel 1.11.0+build.5; perches: p (session test-session); no changelog}; turn 1: "
                             R"(hook-idle {"session_id":"test-session"} -> turn 1: the block in p is not stored as )"
                             "TEXT in UTF-8"}}),
      switched("unusable_version_kept",
               "a first install keeps an old version text that is none but looks like one in a member of its own "
               "(test build)",
               // The look-alike the default run meets first (V1.10.5, 1.10) is the generator's draw.
               {{kGenerated, "; no perches; no changelog}; turn 1: hook-idle {} -> turn 1: expected no block, "
                             "the sentinel unchanged or no block, the sentinel holding 1.10.10 and no longer "},
                {kGenerated, R"(got no block, the sentinel now {"version":"1.10.10","previous":")"}}),
      switched("no_perch_sentinel_rewritten",
               "with no perch of the session, a downgrade or a change of build metadata rewrites the sentinel "
               "(test build)",
               {{kGenerated, "home {sentinel 1.10.10+build.5; no perches; no changelog}; turn 1: hook-idle {} -> turn 1: "
                             R"(expected no block, the sentinel unchanged; got no block, the sentinel now {"version":"1.10.10"})"}}),
      switched("nested_old_version_first",
               "the block's old version read from a `version` nested in the sentinel before its own (test build)",
               // Which member holds the nested version ("meta", "previous") and which version it is
               // are the generator's draw.
               {{kGenerated, R"(":{"version":")"},
                {kGenerated, R"("},"version":"1.10.9"}; perches: p (session test-session); no changelog})"},
                {kGenerated, "expected one block 1.10.9 → 1.10.10 in p, the sentinel holding 1.10.10; got one block "},
                {kGenerated, " → 1.10.10 in p (step count 1)"}}),
      switched("block_below_earlier_rows",
               "queues the block with an id below every row already in the spool, so that it is not the newest "
               "(test build)",
               {{kGenerated, R"(turn 2: hook-idle {"session_id":"test-session"} as )"},
                {kGenerated, "the block in p is not the newest row of its spool (a row there before has an id as "
                             "great), so the newest version-change row, the one a reader of the block reads, is not it"}}),

      switched("detached_marker",
               "after a delivery, a child left behind marks `.more-done` in the perch 50 ms after the tool exited "
               "(test build)",
               {{kGenerated, ", a .more-done in p"}}),
      switched("non_psyche_name_as_psyche",
               "a perch whose name does not end in `-psyche` taken for a psyche perch, so that a live perch of the "
               "session is marked `.more-done` (test build)",
               // Which one-character name the shrunk perch keeps is the generator's draw.
               {{kGenerated, R"(home {no sentinel; perches: )"},
                {kGenerated, R"( (session test-session, live); no changelog}; turn 1: hook-idle )"
                             R"({"session_id":"test-session"} -> turn 1: only the sentinel and the perch's spool may )"
                             "change; created: veskery/"},
                {kGenerated, "/.more-done (a rule of ours beyond the contract: "}}),

      switched("temp_file_every_turn", "leaves a new temporary file in the home at every turn (test build)",
               {{kHostPayload, R"(payload "the host's Stop payload": a further turn with the same input must create )"
                               "no path in the home; created: .vesk-turn-"}}),
      switched("follow_sentinel_link", "writes through a sentinel that is a symbolic link (test build)",
               {{kLinks, R"(link "the sentinel, a link to a file outside the home": nothing outside the home may )"
                         "change; changed: "},
                {kLinks, "/elsewhere/last-seen-version.json (content)"}}),
      switched("rewrite_descriptor", "adds a member of its own to the matched perch's descriptor (test build)",
               {{kHostPayload, R"(payload "the host's Stop payload": only the sentinel and the perch's spool may )"
                               "change; changed: veskery/test-vesk/info.json (content)"}}),
      switched("file_in_working_directory", "appends to a log file in its working directory (test build)",
               {{kHostPayload, R"(payload "the host's Stop payload": nothing outside the home may change; created: )"},
                {kHostPayload, "/cwd/vesk-hook.log"}}),
      switched("change_other_senders_row", "marks other senders' rows as seen when it queues (test build)",
               {{kSpoolHostile, R"(spool "rows of other senders": rows already in the spool must stay as they were; )"
                                "changed: veskery/test-vesk/spool.db (table messages: the row of rowid 1 changed or "
                                "went)"},
                // Among generated homes, a spool there before the first turn.
                {kGenerated, "its spool already holding "},
                {kGenerated, "rows already in the spool must stay as they were; changed: veskery/p/spool.db (table "
                             "messages: the row of rowid 1 changed or went)"}}),

      // Benign: a column of the tool's own that the suite cannot know of.
      switched("extra_spool_column",
               "one more column of its own in `messages`, NOT NULL without a default, filled on every insert "
               "(test build)",
               {}),
      // Benign: other choices a tool may make of its spool and its own
      // files, each of which the suite once failed.
      switched("other_spool_choices",
               "a spool of another shape (columns in another order, a generated one, the id not the rowid) in WAL "
               "mode with its -wal and -shm left, lock files of its own in the perch and in `veskery` (test build)",
               {}),
      // Benign: a tool that keeps its files in a directory of its own in
      // the home, and gives up on a locked spool before the lock is gone,
      // so that a further turn delivers; each once failed a case. Under a
      // limit of 5 s the locked spool's writer outlasts the first turn only.
      {"own_directory_short_wait", "fault_switch",
       "a lock file of its own in a directory of its own in the home, a locked spool waited for 1.5 s at most, "
       "so that the next turn delivers (test build)",
       {{"VESK_FAULT", "own_directory_short_wait"}, {"VESK_SUITE_TIMEOUT", "5"}}, {}, TargetSuite::robustness},
      // Benign: the test build with no fault chosen is our vesk.
      {"no_fault", "fault_switch", "the test build with no fault chosen", {}, {}, TargetSuite::robustness},
      // Benign: what another tool may choose where the contract leaves it
      // open (its lock file, its stderr and error texts, which perches it
      // trusts, declining what it cannot record, a spool column of its own).
      {"independent_choices", "fault_switch",
       "choices of its own: another lock file, its own stderr line and error texts, perches passed over whose owner "
       "is dead, whose mode is neither listen nor live, whose vesk_id is not the directory's or whose descriptor lacks "
       "`started`, a descriptor that is a link read through it, a block declined "
       "where the home or the perch takes no writes, versions over 255 bytes neither read nor recorded, a release "
       "listed twice counted twice, a spool "
       "column NOT NULL without default (test build)",
       {{"VESK_FAULT", "independent_choices"}}, {}, TargetSuite::robustness},
  };
}

}  // namespace

// Hands out the one shared table. selected_rows keeps pointers to its elements, and the worker
// threads and RowPrinter read rows through them until the run ends, so the vector must stay in
// place and unchanged. That is why it is returned as a const reference and not by value, which
// would leave those pointers dangling.
const std::vector<BrokenTool>& robustness_tools() {
  // Built on the first call and kept until the program ends; the language makes this
  // initialisation safe between threads. In a matrix run that call comes from selected_rows,
  // before a worker starts, and is skipped when the robustness suite's path is empty.
  static const std::vector<BrokenTool> table = make_table();
  // Later calls return the same object, so addresses taken from an earlier call stay valid.
  return table;
}

}  // namespace matrix
