// The robustness suite's rows: faults that pass all sixteen, each with the
// robustness case that must catch it and the words it must say; then the
// test build of vesk with no fault chosen, which must pass every case.

#include "tests/matrix/broken_tool.h"

namespace matrix {

namespace {

// Case names.
constexpr std::string_view kFirstPerchOfAnother = "first_perch_in_name_order_of_another_session_gets_nothing";
constexpr std::string_view kHostPayload = "host_payload_with_other_members_delivers";
constexpr std::string_view kPayloadHostile = "payload_hostile_inputs_are_survived";
constexpr std::string_view kSentinelCutShort = "sentinel_with_trailing_text_or_cut_short_is_first_install";

BrokenTool row(std::string_view script_stem, std::string_view fault, std::vector<ExpectedFailure> failures) {
  return {script_stem, script_stem, fault, {}, std::move(failures), TargetSuite::robustness};
}

std::vector<BrokenTool> make_table() {
  return {
      row("crash_on_bad_payload", "dies of SIGSEGV on a payload that is not JSON",
          {{kPayloadHostile, R"(payload "not JSON": exit status must be 0; got: signal: 11 (SIGSEGV))"}}),
      row("stdout_on_bad_payload", "text on standard output for a payload that is not JSON",
          {{kPayloadHostile, R"(payload "not JSON": stdout must be quiet; got: vesk: payload is not JSON; ignored)"}}),
      row("stop_hook_active_present", "takes a payload carrying `stop_hook_active` at all (false too) as active",
          {{kHostPayload,
            R"(payload "the host's Stop payload": the block must be delivered; got: 0 version-change rows)"}}),
      row("first_perch_in_name_order", "queues into the first ready perch in name order, whatever its session",
          {{kFirstPerchOfAnother,
            R"(perch "another session": another session's perch must receive nothing; got: 1 version-change rows)"}}),
      row("sentinel_json_prefix_taken", "takes a sentinel of JSON followed by other text for a valid one",
          {{kSentinelCutShort, R"(sentinel "JSON followed by text": a first install must queue nothing and record )"
                              "the new version; got: 1 version-change rows"}}),

      // Benign: the test build with no fault chosen is our vesk.
      {"no_fault", "fault_switch", "the test build with no fault chosen", {}, {}, TargetSuite::robustness},
  };
}

}  // namespace

const std::vector<BrokenTool>& robustness_tools() {
  static const std::vector<BrokenTool> table = make_table();
  return table;
}

}  // namespace matrix
