#include "scenarios/registry.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "scenarios/case_registry.h"

namespace scenarios {

namespace {

// The sixteen, by name in registry order, and the positions they were
// registered at, as data: every scenario declared in one source file, its
// name at column 4 of its line (end column 4 plus the name's length).
// Reports point to the real definitions instead. The registry built from
// the scenarios' marks (scenarios/case_registry.h, generated) must be these
// sixteen and no other: a new check goes into the robustness suite.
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

constexpr bool registry_names_the_sixteen() {
  if (kRegistry.size() != std::size(kRegisteredPositions)) return false;
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    if (kRegisteredPositions[i].name != kRegistry[i].name) return false;
  }
  return true;
}
static_assert(kRegistry.size() == std::size(kRegisteredPositions),
              "version_changelog holds the sixteen scenarios of kRegisteredPositions and no other: one is "
              "missing, or a seventeenth is marked (a new check goes into the robustness suite)");
static_assert(registry_names_the_sixteen(),
              "version_changelog's scenarios are the sixteen of kRegisteredPositions, by those names: one is "
              "renamed or missing");

}  // namespace

// kRegistry lasts for the whole program, so the result stays valid for as long as the harness
// needs it.
suite::Registry registry() { return kRegistry; }

}  // namespace scenarios
