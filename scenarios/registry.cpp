#include "scenarios/registry.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "scenarios/definitions.h"
#include "scenarios/scenarios.h"

namespace scenarios {

namespace {

// The case function the harness calls: it runs the scenario, and returning
// is passing. Alike for every entry.
template <void (*Scenario)()>
void case_function() {
  Scenario();
}

// The registry's own positions: every scenario declared in one source file,
// its name at column 4 of its line. Kept as they are for listing; reports
// point to the scenario's real definition instead.
constexpr const char* kSourceFile = "tests\\version_changelog";
constexpr unsigned kNameColumn = 4;

// Where the scenario function is defined under scenarios/. A name that is
// defined nowhere there stops the build: a throw is no constant expression.
constexpr suite::SourceLocation definition_of(std::string_view name) {
  for (const Definition& definition : kDefinitions) {
    if (name == definition.name) return definition.location;
  }
  throw "scenario function not defined in scenarios/";
}

constexpr suite::Trial entry(const char* name, unsigned line, suite::CaseFunction function) {
  const auto length = static_cast<unsigned>(std::char_traits<char>::length(name));
  return suite::Trial{
      name,
      false,
      nullptr,
      suite::ExpectedFailure{suite::ExpectedFailure::Mode::none, nullptr},
      suite::TrialKind::integration,
      suite::SourcePosition{kSourceFile, line, kNameColumn, line, kNameColumn + length},
      function,
      definition_of(name),
  };
}

// Ascending byte order of the names. The size follows from the entries.
constexpr std::array kRegistry{
    entry("block_reason_matches_reference_invariants", 765,
          &case_function<&block_reason_matches_reference_invariants>),
    entry("echo_commune_does_not_spawn_when_version_block_fires", 863,
          &case_function<&echo_commune_does_not_spawn_when_version_block_fires>),
    entry("first_install_silent_writes_sentinel", 264, &case_function<&first_install_silent_writes_sentinel>),
    entry("malformed_sentinel_treated_as_first_install", 656,
          &case_function<&malformed_sentinel_treated_as_first_install>),
    entry("multi_step_mismatch_emits_block_with_step_count", 356,
          &case_function<&multi_step_mismatch_emits_block_with_step_count>),
    entry("no_perch_skips_emission", 472, &case_function<&no_perch_skips_emission>),
    entry("sentinel_equal_no_emit", 393, &case_function<&sentinel_equal_no_emit>),
    entry("single_step_mismatch_emits_block", 314, &case_function<&single_step_mismatch_emits_block>),
    entry("step_count_floors_to_one_when_changelog_missing_new_entry", 1011,
          &case_function<&step_count_floors_to_one_when_changelog_missing_new_entry>),
    entry("stop_hook_active_skips_emission", 523, &case_function<&stop_hook_active_skips_emission>),
    entry("stop_hook_produces_no_stdout_on_mismatch", 932, &case_function<&stop_hook_produces_no_stdout_on_mismatch>),
    entry("version_remind_missing_arg_exits_nonzero", 592, &case_function<&version_remind_missing_arg_exits_nonzero>),
    entry("version_remind_non_semver_exits_1", 621, &case_function<&version_remind_non_semver_exits_1>),
    entry("version_remind_rollback_round_trip", 560, &case_function<&version_remind_rollback_round_trip>),
    entry("vesk_echo_commune_guard_skips_emission", 431, &case_function<&vesk_echo_commune_guard_skips_emission>),
    entry("vesk_message_lands_on_self_perch_spool", 963, &case_function<&vesk_message_lands_on_self_perch_spool>),
};

constexpr bool names_ascend(std::span<const suite::Trial> trials) {
  for (std::size_t i = 1; i < trials.size(); ++i) {
    if (std::string_view(trials[i - 1].name) >= std::string_view(trials[i].name)) return false;
  }
  return true;
}
static_assert(names_ascend(kRegistry), "registry order is ascending byte order of unique names");

}  // namespace

suite::Registry registry() { return kRegistry; }

}  // namespace scenarios
