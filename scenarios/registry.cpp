/*
 * Builds the table of scenarios at compile time and hands it out through registry(). A second
 * table records the positions the scenarios were registered at, tied to the first by name. Static
 * assertions check both the order of the names and that tie, so a mistake in either stops the
 * build and never reaches a run.
 */
#include "scenarios/registry.h"

#include <array>
#include <string_view>

#include "scenarios/definitions.h"
#include "scenarios/scenarios.h"
#include "suite/registry_entry.h"

namespace scenarios {

namespace {

// Ascending byte order of the names. The size follows from the entries.
constexpr std::array kRegistry{
    VC_CASE(block_reason_matches_reference_invariants),
    VC_CASE(echo_commune_does_not_spawn_when_version_block_fires),
    VC_CASE(first_install_silent_writes_sentinel),
    VC_CASE(malformed_sentinel_treated_as_first_install),
    VC_CASE(multi_step_mismatch_emits_block_with_step_count),
    VC_CASE(no_perch_skips_emission),
    VC_CASE(sentinel_equal_no_emit),
    VC_CASE(single_step_mismatch_emits_block),
    VC_CASE(step_count_floors_to_one_when_changelog_missing_new_entry),
    VC_CASE(stop_hook_active_skips_emission),
    VC_CASE(stop_hook_produces_no_stdout_on_mismatch),
    VC_CASE(version_remind_missing_arg_exits_nonzero),
    VC_CASE(version_remind_non_semver_exits_1),
    VC_CASE(version_remind_rollback_round_trip),
    VC_CASE(vesk_echo_commune_guard_skips_emission),
    VC_CASE(vesk_message_lands_on_self_perch_spool),
};

// The positions the sixteen were registered at, as data: every scenario
// declared in one source file, its name at column 4 of its line (end column
// 4 plus the name's length). Reports point to the real definitions instead.
struct RegisteredPosition {
  // Must equal the name of a kRegistry entry byte for byte; a scenario that is renamed has to be
  // renamed here too.
  std::string_view name;
  unsigned line;
};
constexpr const char* kRegisteredFile = "tests\\version_changelog";
constexpr unsigned kRegisteredColumn = 4;
constexpr RegisteredPosition kRegisteredPositions[] = {
    {"block_reason_matches_reference_invariants", 765},
    {"echo_commune_does_not_spawn_when_version_block_fires", 863},
    {"first_install_silent_writes_sentinel", 264},
    {"malformed_sentinel_treated_as_first_install", 656},
    {"multi_step_mismatch_emits_block_with_step_count", 356},
    {"no_perch_skips_emission", 472},
    {"sentinel_equal_no_emit", 393},
    {"single_step_mismatch_emits_block", 314},
    {"step_count_floors_to_one_when_changelog_missing_new_entry", 1011},
    {"stop_hook_active_skips_emission", 523},
    {"stop_hook_produces_no_stdout_on_mismatch", 932},
    {"version_remind_missing_arg_exits_nonzero", 592},
    {"version_remind_non_semver_exits_1", 621},
    {"version_remind_rollback_round_trip", 560},
    {"vesk_echo_commune_guard_skips_emission", 431},
    {"vesk_message_lands_on_self_perch_spool", 963},
};

// Searches kRegistry for each recorded position and gives up at the first name it cannot find. The
// test runs in this direction only: a scenario that has no recorded position does not stop the
// build.
constexpr bool every_position_registered() {
  for (const RegisteredPosition& position : kRegisteredPositions) {
    bool found = false;
    for (const suite::Trial& trial : kRegistry) found = found || position.name == trial.name;
    if (!found) return false;
  }
  return true;
}
static_assert(every_position_registered(), "a registered position names no registered scenario");

// A new entry has to go in at its sorted place, not at the end. For example,
// version_remind_rollback_round_trip comes before vesk_echo_commune_guard_skips_emission, because
// the two first differ at the third letter, where r sorts before s.
static_assert(suite::names_ascend(kRegistry), "registry order is ascending byte order of unique names");

}  // namespace

// kRegistry lasts for the whole program, so the result stays valid for as long as the harness
// needs it.
suite::Registry registry() { return kRegistry; }

}  // namespace scenarios
