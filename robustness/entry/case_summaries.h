/*
 * Holds a compile-time table that pairs the name of a test case with a markdown sentence about it,
 * and has no logic of its own. A reader walks the array and matches on the name, so the name is
 * the key and the sentence is only text to print. The figures in the sentences are typed by hand:
 * the 40 and 20 killed runs, for example, repeat the kills values in kVictims, and nothing here
 * makes the two agree. A change to a case's counts or inputs therefore needs a matching edit here.
 */
#pragma once
// What each robustness case proves, in a sentence of markdown: the README's
// table of cases is printed from these (broken_tool_matrix --cases-markdown,
// written by the readme_tables target), which fails while a registered case
// has no summary here or a summary names no case. In the registry's order.

#include <string_view>

namespace robustness {

// Both members are views that own nothing, so what they point to must outlive the entry. String
// literals do, as they last for the whole program; a view of a temporary std::string would dangle.
struct CaseSummary {
  // The case's identifier exactly as it is given to VC_CASE or VC_TABLE_CASE, for instance
  // session_id_is_never_a_path. Renaming a case means renaming it here as well.
  std::string_view name;
  // Markdown, with backticks around names of commands, files and members. The entries hold no line
  // feed and no vertical bar, either of which would break a cell of a markdown table.
  std::string_view proves;
};

// The names are in alphabetical order, so a new case goes in its sorted place and not at the end.
// Its sentence may repeat the description at the case's own macro word for word, as for
// killed_runs_leave_a_whole_sentinel_and_a_sound_spool; then both need the same edit. Adjacent
// literals are joined with nothing between them, so the space has to stand at the end of one piece
// or the start of the next. In a raw literal, quotes such as those around semver need no escape,
// but a closing parenthesis directly before a quote ends the piece.
inline constexpr CaseSummary kCaseSummaries[] = {
    {"changelog_hostile_inputs_are_survived",
     R"(a changelog that is missing, binary, huge (20 MiB without a line feed, or the six entries and 20 MiB)"
     R"( of headings), the new release's heading a thousand times, a directory, a FIFO no one writes or a link)"
     R"( to itself: the block is still delivered, )"
     R"(counting at least one step)"},
    {"concurrent_remind_and_hook_leave_a_written_version",
     R"(16 `hook-idle` and 16 `version-remind` runs (three versions) started at once, in four rounds (times )"
     R"(the soak factor), always leave a whole sentinel holding one of the versions written)"},
    {"concurrent_stop_hooks_queue_one_block",
     R"(32 mismatching `hook-idle` runs started at once in one home, four sessions with a perch each, in )"
     R"(four rounds (times the soak factor): exactly one version-change row across all perches, the sentinel)"
     R"( holds the new version, every run exits 0 with a quiet standard output)"},
    {"descriptor_hostile_inputs_are_survived",
     R"(a perch sorting first whose descriptor is missing, garbage, 10 MiB, a directory, a link loop or a )"
     R"(FIFO no one writes gets nothing and holds up nothing: the session's own perch gets the block)"},
    {"failed_sentinel_rewrite_queues_at_most_once",
     R"(in a home that has seen a first install and is then made read-only (for root too, through the )"
     R"(immutable attribute), with the perch still writable, three turns queue the notice at most once, )"
     R"(never once a turn)"},
    {"first_perch_in_name_order_of_another_session_gets_nothing",
     R"(a perch of another session whose name sorts first (another session, the psyche, an id that extends )"
     R"(ours or is a prefix of it) never gets the block; the session's own perch does)"},
    {"generated_homes_follow_the_contract",
     R"(homes and turn sequences generated from a seed (below) behave as the contract's model allows, turn )"
     R"(by turn)"},
    {"host_payload_with_other_members_delivers",
     R"(the host's real payload (more members, `stop_hook_active` false, pretty-printed, another )"
     R"(`session_id` nested before the own) delivers the block)"},
    {"killed_runs_leave_a_whole_sentinel_and_a_sound_spool",
     R"(mismatching `hook-idle` (40) and `version-remind` (20) runs, each killed with SIGKILL at a random )"
     R"(delay from 0 to the tool's median run time (measured first): afterwards the sentinel is absent or a )"
     R"(whole sentinel of the old or the new version, every spool passes `PRAGMA integrity_check`, other )"
     R"(senders' rows are intact, and one more turn leaves one or two version-change rows (two: the kill )"
     R"(fell between queuing and rewriting))"},
    {"large_changelog_keeps_the_step_count",
     R"(a changelog of over 16 KiB (the six entries and 415 older ones) gives the step counts the six )"
     R"(entries give (1 and 5))"},
    {"links_out_of_the_home_are_never_written_through",
     R"(the sentinel, `CHANGELOG.md`, the perch's descriptor, the perch or `veskery` moved to )"
     R"(`ROOT/elsewhere` and reached through a symbolic link: whether the block is delivered is the tool's )"
     R"(choice, but the frame holds, so the target outside the home stays as it was)"},
    {"missing_changelog_counts_at_least_one_step",
     R"(without `CHANGELOG.md` the block is still delivered, with a step count of at least 1)"},
    {"payload_hostile_inputs_are_survived",
     R"(payloads that are not JSON, empty, binary, over 2 MiB, nested 100,000 levels deep, holding NUL or )"
     R"(invalid UTF-8, with `session_id` or `stop_hook_active` of the wrong type, a session id of 100,000 )"
     R"(characters, an array: either the block is delivered (one row, the sentinel rewritten) or nothing is )"
     R"(and the sentinel is byte-identical, so the next turn delivers it)"},
    {"sentinel_hostile_inputs_are_survived",
     R"(sentinels that are empty, binary, 10 MB, invalid JSON, with a shell command or a line feed in the )"
     R"(version are a first install (no row, the sentinel rewritten), and no command runs; a directory there)"
     R"( gets no block)"},
    {"sentinel_with_trailing_text_or_cut_short_is_first_install",
     R"(a sentinel of JSON followed by other text, or cut short, is not taken for its version: a first )"
     R"(install)"},
    {"session_id_is_never_a_path",
     R"(session ids `../../x`, `..`, `.`, an absolute path, `a/b`, `x/../../../y`, in the payload alone and )"
     R"(with a perch naming them, with directories standing ready wherever a path built from the id would )"
     R"(lead: nothing appears outside the home's own files and the perches that were there)"},
    {"spool_hostile_inputs_are_survived",
     R"(a spool with rows of other senders (also in columns another program added), not a database, a text )"
     R"(file, a directory, without the `messages` table, with another schema, read-only, or locked by a )"
     R"(writer for half the time limit (the tool may wait it out or give up; under a limit of 2 s the input )"
     R"(is skipped with a note): other senders' rows stay byte-identical, a spool that is not the hook's to )"
     R"(fix stays byte-identical, and where the block could not be queued the sentinel is unchanged)"},
    {"symlinked_home_delivers",
     R"(a home that is a symbolic link, or lies below one, still gets the block)"},
    {"version_remind_accepts_prerelease_and_build",
     R"(`version-remind` records versions with pre-release and build metadata (`1.10.9-rc.1+build.5`))"},
    {"version_remind_rejects_malformed_versions",
     R"(leading zeros, `v1.2.3`, `1.2`, an empty string, a line feed, 10 KB of text: exit 1, "semver" on )"
     R"(standard error, no sentinel)"},
};

}  // namespace robustness
