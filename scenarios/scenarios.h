#pragma once
// The sixteen scenarios. Each passes by returning and fails by throwing
// toolkit::Failure with its message; each runs in its own sandbox.

namespace scenarios {

// Quiet path: nothing to report.
void sentinel_equal_no_emit();
void first_install_silent_writes_sentinel();
void malformed_sentinel_treated_as_first_install();

// Mismatch emission.
void single_step_mismatch_emits_block();
void multi_step_mismatch_emits_block_with_step_count();
void step_count_floors_to_one_when_changelog_missing_new_entry();
void stop_hook_produces_no_stdout_on_mismatch();

// Version-change block against its invariants and the reference file.
void block_reason_matches_reference_invariants();

// Guards that must suppress the notice.
void no_perch_skips_emission();
void stop_hook_active_skips_emission();
void vesk_echo_commune_guard_skips_emission();

// version-remind.
void version_remind_missing_arg_exits_nonzero();
void version_remind_non_semver_exits_1();
void version_remind_rollback_round_trip();

// Live sessions.
void vesk_message_lands_on_self_perch_spool();
void echo_commune_does_not_spawn_when_version_block_fires();

}  // namespace scenarios
