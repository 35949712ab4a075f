#include "robustness/entry/registry.h"

#include <array>

#include "robustness/cases/cases.h"
#include "robustness/definitions.h"
#include "suite/registry_entry.h"

namespace robustness {

namespace {

// Ascending byte order of the names.
constexpr std::array kRegistry{
    VC_TABLE_CASE(changelog_hostile_inputs_are_survived),
    VC_CASE(concurrent_remind_and_hook_leave_a_written_version),
    VC_CASE(concurrent_stop_hooks_queue_one_block),
    VC_TABLE_CASE(descriptor_hostile_inputs_are_survived),
    VC_CASE(failed_sentinel_rewrite_queues_at_most_once),
    VC_TABLE_CASE(first_perch_in_name_order_of_another_session_gets_nothing),
    VC_SPLIT_CASE(generated_homes_follow_the_contract),
    VC_TABLE_CASE(host_payload_with_other_members_delivers),
    VC_CASE(killed_runs_leave_a_whole_sentinel_and_a_sound_spool),
    VC_TABLE_CASE(large_changelog_keeps_the_step_count),
    VC_TABLE_CASE(links_out_of_the_home_are_never_written_through),
    VC_TABLE_CASE(missing_changelog_counts_at_least_one_step),
    VC_TABLE_CASE(payload_hostile_inputs_are_survived),
    VC_TABLE_CASE(sentinel_hostile_inputs_are_survived),
    VC_TABLE_CASE(sentinel_with_trailing_text_or_cut_short_is_first_install),
    VC_TABLE_CASE(session_id_is_never_a_path),
    VC_TABLE_CASE(spool_hostile_inputs_are_survived),
    VC_TABLE_CASE(symlinked_home_delivers),
    VC_TABLE_CASE(version_remind_accepts_prerelease_and_build),
    VC_TABLE_CASE(version_remind_rejects_malformed_versions),
};

static_assert(suite::names_ascend(kRegistry), "registry order is ascending byte order of unique names");

}  // namespace

suite::Registry registry() { return kRegistry; }

}  // namespace robustness
