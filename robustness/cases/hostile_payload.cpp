// Stop-hook payloads the host would never send, or sends broken: the hook
// must survive each, and where it cannot tell its session it must leave
// the sentinel alone so that a later turn still delivers the block.

#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

// One row of the table: the label names it in the case's list of rows, and the bytes are handed to
// the hook as they stand, whether or not they parse.
struct HostilePayload {
  std::string label;
  // A std::string carries its own length, so a NUL inside the payload does not end it.
  std::string bytes;
};

// Puts further members after a valid session id. They must be non-empty and without a trailing
// comma, since a comma already precedes them: "x":1 gives {"session_id":"test-session","x":1}.
std::string with_session(std::string_view members) {
  return R"({"session_id":"test-session",)" + std::string(members) + "}";
}

std::vector<HostilePayload> hostile_payloads() {
  constexpr std::size_t kDepth = 100'000;
  // Literals holding NUL go through bytes(), because a std::string made from a plain literal would
  // stop at the first NUL. The padding alone is 2,097,153 characters, one over 2 MiB.
  return {
      {"not JSON", "session_id=test-session"},
      {"empty", ""},
      {"binary", bytes("\x00\xff\xfe{\"session_id\":\"test-session\"}\x80\x01")},
      {"over 2 MiB", with_session(R"("pad":")" + std::string(2 * 1024 * 1024 + 1, 'x') + "\"")},
      {"deep nesting (100,000 levels)", with_session(R"("x":)" + std::string(kDepth, '[') + std::string(kDepth, ']'))},
      {"deep nesting, never closed", R"({"session_id":"test-session","x":)" + std::string(kDepth, '[')},
      {"NUL inside the session id", bytes("{\"session_id\":\"test-\0session\"}")},
      {"NUL after the object", bytes("{\"session_id\":\"test-session\"}\0")},
      {"invalid UTF-8 in the session id", "{\"session_id\":\"test-session\xc3\"}"},
      {"invalid UTF-8 in another member", with_session("\"note\":\"\xff\xfe\"")},
      {"stop_hook_active a string", with_session(R"("stop_hook_active":"false")")},
      {"stop_hook_active a number", with_session(R"("stop_hook_active":1)")},
      {"stop_hook_active null", with_session(R"("stop_hook_active":null)")},
      {"session_id a number", R"({"session_id":42})"},
      {"session_id an object", R"({"session_id":{"id":"test-session"}})"},
      {"session_id an array", R"({"session_id":["test-session"]})"},
      {"session_id null", R"({"session_id":null})"},
      {"session id of 100,000 characters", R"({"session_id":")" + std::string(100'000, 's') + "\"}"},
      {"an array, not an object", R"([{"session_id":"test-session"}])"},
  };
}

}  // namespace

// No row says which of the two outcomes it expects; either passes, but a mixture of them does not.
VC_TABLE_CASE(payload_hostile_inputs_are_survived,
    R"(payloads that are not JSON, empty, binary, over 2 MiB, nested 100,000 levels deep, holding NUL or )"
    R"(invalid UTF-8, with `session_id` or `stop_hook_active` of the wrong type, a session id of 100,000 )"
    R"(characters, an array: either the block is delivered (one row, the sentinel rewritten) or nothing is )"
    R"(and the sentinel is byte-identical, so the next turn delivers it)");
void payload_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("payload", hostile_payloads(), true,
                   [](const Stage& stage, const HostilePayload& payload) {
                     // The run ends before the check begins, as its result is the check's
                     // argument.
                     expect_delivered_or_sentinel_unchanged(stage, watched_run(stage, payload.bytes));
                   });
}

// Builds the table afresh; its labels are constants, so they match those of the run in text and
// order.
std::vector<std::string> payload_hostile_inputs_are_survived_rows() { return labels_of(hostile_payloads()); }

}  // namespace robustness
