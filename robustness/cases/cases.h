#pragma once
// The robustness cases: what a `vesk` must survive beyond the sixteen
// scenarios. Each passes by returning and fails by throwing toolkit::Failure
// with a message that names the input; each input runs in its own Stage.
// A table case has its rows' labels beside it (NAME_rows, each_input.h),
// and each row is a trial of its own.

#include <string>
#include <vector>

namespace robustness {

// Concurrency (concurrency.cpp).
void concurrent_stop_hooks_queue_one_block();
void concurrent_remind_and_hook_leave_a_written_version();

// Runs killed mid-way (killed_runs.cpp).
void killed_runs_leave_a_whole_sentinel_and_a_sound_spool();

// Hostile input, one file per kind of input.
void payload_hostile_inputs_are_survived();
std::vector<std::string> payload_hostile_inputs_are_survived_rows();
void sentinel_hostile_inputs_are_survived();
std::vector<std::string> sentinel_hostile_inputs_are_survived_rows();
void descriptor_hostile_inputs_are_survived();
std::vector<std::string> descriptor_hostile_inputs_are_survived_rows();
void changelog_hostile_inputs_are_survived();
std::vector<std::string> changelog_hostile_inputs_are_survived_rows();
void spool_hostile_inputs_are_survived();
std::vector<std::string> spool_hostile_inputs_are_survived_rows();

// Path safety (path_safety.cpp, link_inputs.cpp).
void session_id_is_never_a_path();
std::vector<std::string> session_id_is_never_a_path_rows();
void links_out_of_the_home_are_never_written_through();
std::vector<std::string> links_out_of_the_home_are_never_written_through_rows();

// Realistic inputs the sixteen never vary (realistic_inputs.cpp,
// changelog_inputs.cpp, home_inputs.cpp).
void host_payload_with_other_members_delivers();
std::vector<std::string> host_payload_with_other_members_delivers_rows();
void first_perch_in_name_order_of_another_session_gets_nothing();
std::vector<std::string> first_perch_in_name_order_of_another_session_gets_nothing_rows();
void sentinel_with_trailing_text_or_cut_short_is_first_install();
std::vector<std::string> sentinel_with_trailing_text_or_cut_short_is_first_install_rows();
void missing_changelog_counts_at_least_one_step();
std::vector<std::string> missing_changelog_counts_at_least_one_step_rows();
void large_changelog_keeps_the_step_count();
std::vector<std::string> large_changelog_keeps_the_step_count_rows();
void symlinked_home_delivers();
std::vector<std::string> symlinked_home_delivers_rows();
void failed_sentinel_rewrite_queues_at_most_once();

// Generated homes and turns, judged by the contract's model (generated_homes.cpp).
void generated_homes_follow_the_contract();

// version-remind at the edges of SemVer (version_remind_edges.cpp).
void version_remind_accepts_prerelease_and_build();
std::vector<std::string> version_remind_accepts_prerelease_and_build_rows();
void version_remind_rejects_malformed_versions();
std::vector<std::string> version_remind_rejects_malformed_versions_rows();

}  // namespace robustness
