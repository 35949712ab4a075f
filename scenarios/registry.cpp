#include "scenarios/registry.h"

#include <array>

#include "scenarios/definitions.h"
#include "scenarios/scenarios.h"
#include "suite/registry_entry.h"

namespace scenarios {

namespace {

// The registry's own positions: every scenario declared in one source file,
// its name at column 4 of its line. Kept as they are for listing; reports
// point to the scenario's real definition instead.
constexpr const char* kSourceFile = "tests\\version_changelog";
constexpr unsigned kNameColumn = 4;

// Reports point to where the scenario function is defined under scenarios/.
constexpr suite::Trial entry(const char* name, unsigned line, suite::CaseFunction function) {
  return suite::integration_entry(kSourceFile, line, kNameColumn, name, function, suite::definition_of(kDefinitions, name));
}

// Ascending byte order of the names. The size follows from the entries.
constexpr std::array kRegistry{
    entry("block_reason_matches_reference_invariants", 765,
          &suite::case_function<&block_reason_matches_reference_invariants>),
    entry("echo_commune_does_not_spawn_when_version_block_fires", 863,
          &suite::case_function<&echo_commune_does_not_spawn_when_version_block_fires>),
    entry("first_install_silent_writes_sentinel", 264, &suite::case_function<&first_install_silent_writes_sentinel>),
    entry("malformed_sentinel_treated_as_first_install", 656,
          &suite::case_function<&malformed_sentinel_treated_as_first_install>),
    entry("multi_step_mismatch_emits_block_with_step_count", 356,
          &suite::case_function<&multi_step_mismatch_emits_block_with_step_count>),
    entry("no_perch_skips_emission", 472, &suite::case_function<&no_perch_skips_emission>),
    entry("sentinel_equal_no_emit", 393, &suite::case_function<&sentinel_equal_no_emit>),
    entry("single_step_mismatch_emits_block", 314, &suite::case_function<&single_step_mismatch_emits_block>),
    entry("step_count_floors_to_one_when_changelog_missing_new_entry", 1011,
          &suite::case_function<&step_count_floors_to_one_when_changelog_missing_new_entry>),
    entry("stop_hook_active_skips_emission", 523, &suite::case_function<&stop_hook_active_skips_emission>),
    entry("stop_hook_produces_no_stdout_on_mismatch", 932, &suite::case_function<&stop_hook_produces_no_stdout_on_mismatch>),
    entry("version_remind_missing_arg_exits_nonzero", 592, &suite::case_function<&version_remind_missing_arg_exits_nonzero>),
    entry("version_remind_non_semver_exits_1", 621, &suite::case_function<&version_remind_non_semver_exits_1>),
    entry("version_remind_rollback_round_trip", 560, &suite::case_function<&version_remind_rollback_round_trip>),
    entry("vesk_echo_commune_guard_skips_emission", 431, &suite::case_function<&vesk_echo_commune_guard_skips_emission>),
    entry("vesk_message_lands_on_self_perch_spool", 963, &suite::case_function<&vesk_message_lands_on_self_perch_spool>),
};

static_assert(suite::names_ascend(kRegistry), "registry order is ascending byte order of unique names");

}  // namespace

suite::Registry registry() { return kRegistry; }

}  // namespace scenarios
