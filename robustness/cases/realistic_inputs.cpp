// Inputs of ordinary use that the sixteen never vary: the host's whole
// payload, a home with other sessions' perches, a sentinel that an editor or
// a full disk left with text after it or cut short.

#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

// Serves two tables with different meanings for text: in kHostPayloads it is what the hook reads
// as its payload, in kTrailingOrCut it is the raw content of the sentinel.
struct Labelled {
  std::string label;
  std::string text;
};

// The transcript and working directory are only named, never opened.
const std::vector<Labelled> kHostPayloads = {
    {"the host's Stop payload",
     R"({"session_id":"test-session","transcript_path":"/home/user/.claude/projects/p/test-session.jsonl",)"
     R"("cwd":"/home/user/p","hook_event_name":"Stop","stop_hook_active":false})"},
    {"stop_hook_active false first", R"({"stop_hook_active":false,"session_id":"test-session"})"},
    {"pretty-printed, with a line feed at the end",
     "{\n  \"session_id\": \"test-session\",\n  \"stop_hook_active\": false\n}\n"},
    {"another session_id nested before the own",
     R"({"hook_event_name":"Stop","agent":{"session_id":"other-session"},"session_id":"test-session",)"
     R"("stop_hook_active":false})"},
};

// Perches of other sessions whose names sort before the self perch's.
struct OtherPerch {
  std::string label;
  // Names the perch to create and, after the turn, the perch whose rows are counted, so both steps
  // must use the same value.
  std::string vesk_id;
  std::string session_id;
};

// The ids are near misses of test-session in both directions. It is a prefix of
// test-session-psyche and test-session-2, while test-sessio is a prefix of it, so a prefix
// comparison either way would pick a wrong perch that is also met first. Only comparing whole ids
// passes all four rows.
const std::vector<OtherPerch> kOtherPerches = {
    {"another session", "aaa-other", "other-session"},
    {"the live session's psyche", "aaa-psyche", "test-session-psyche"},
    {"a session whose id extends ours", "aaa-longer", "test-session-2"},
    {"a session whose id is a prefix of ours", "aaa-shorter", "test-sessio"},
};

// The first three rows begin with a complete object, so a parser that stops at its closing brace
// would read 1.10.9; the note after a line feed matters because JSON allows white space there but
// no text. The fourth row still holds the whole version string, which a plain text search would
// accept. The last two end inside a string, one in the value and one in the name.
const std::vector<Labelled> kTrailingOrCut = {
    {"JSON followed by text", R"({"version":"1.10.9"}garbage)"},
    {"JSON followed by a second object", R"({"version":"1.10.9"}{"version":"1.10.8"})"},
    {"JSON, a line feed and a note", "{\"version\":\"1.10.9\"}\nwritten by hand\n"},
    {"cut short before the closing brace", R"({"version":"1.10.9")"},
    {"cut short inside the version", R"({"version":"1.10)"},
    {"cut short inside the name", R"({"vers)"},
};

}  // namespace

VC_TABLE_CASE(host_payload_with_other_members_delivers,
    R"(the host's real payload (more members, `stop_hook_active` false, pretty-printed, another )"
    R"(`session_id` nested before the own) delivers the block)");
// The row with a nested session_id names other-session first, so a reader that takes the first
// match in the text, and not the top-level member, would look for the wrong session.
void host_payload_with_other_members_delivers() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("payload", kHostPayloads, false, [](const Stage& stage, const Labelled& payload) {
    expect_delivered(stage, watched_run(stage, payload.text));
  });
}

// Built from the same table the case runs, so a row added there is listed here too.
std::vector<std::string> host_payload_with_other_members_delivers_rows() { return labels_of(kHostPayloads); }

VC_TABLE_CASE(first_perch_in_name_order_of_another_session_gets_nothing,
    R"(a perch of another session whose name sorts first (another session, the psyche, an id that extends )"
    R"(ours or is a prefix of it) never gets the block; the session's own perch does)");
void first_perch_in_name_order_of_another_session_gets_nothing() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("perch", kOtherPerches, false, [](const Stage& stage, const OtherPerch& other) {
    // Must exist before the turn, since the hook can only pick the wrong perch if it is there to
    // be found.
    fixtures::make_perch_for_session(stage.home(), other.vesk_id, other.session_id);
    watched_run(stage, fixtures::kSessionPayload);
    const std::int64_t theirs = tool::count_version_change_rows(stage.home(), other.vesk_id);
    expect(kContract, theirs == 0, "another session's perch must receive nothing", rows_text(theirs));
    const std::int64_t ours = tool::count_version_change_rows(stage.home(), kSelfPerch);
    // Needed beside the check above: a hook that delivered nothing would also leave the other
    // perch at zero rows. Exactly one is asked for, so a repeated block fails as a lost one does.
    expect(kContract, ours == 1, "the block must be delivered", rows_text(ours));
  });
}

std::vector<std::string> first_perch_in_name_order_of_another_session_gets_nothing_rows() { return labels_of(kOtherPerches); }

VC_TABLE_CASE(sentinel_with_trailing_text_or_cut_short_is_first_install,
    R"(a sentinel of JSON followed by other text, or cut short, is not taken for its version: a first )"
    R"(install)");
void sentinel_with_trailing_text_or_cut_short_is_first_install() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("sentinel", kTrailingOrCut, false, [](const Stage& stage, const Labelled& sentinel) {
    // Replaces the sentinel of the mismatched home before the turn; without this step the turn
    // would see an ordinary version mismatch and not a first install.
    fixtures::write_sentinel_raw(stage.home(), sentinel.text);
    expect_first_install(stage, watched_run(stage, fixtures::kSessionPayload));
  });
}

std::vector<std::string> sentinel_with_trailing_text_or_cut_short_is_first_install_rows() { return labels_of(kTrailingOrCut); }

}  // namespace robustness
