/*
 * Answers in two stages: a byte search for the quoted id that can only rule a descriptor out, then
 * a parse that settles the rest. Whether the id can be searched for is worked out once, at
 * construction.
 */
#include "vesk/session_match.h"

#include <algorithm>

#include "vesk/fault_switch.h"
#include "vesk/perch.h"

namespace vesk {

namespace {

// Characters a JSON writer may put out escaped.
bool may_be_escaped(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x7f; }

}  // namespace

// quoted_ is built from the member session_id_, so session_id_ must stay declared before it.
SessionMatcher::SessionMatcher(std::string_view session_id)
    : session_id_(session_id),
      quoted_("\"" + session_id_ + "\""),
      searchable_(std::none_of(session_id.begin(), session_id.end(),
                               [](char c) { return may_be_escaped(static_cast<unsigned char>(c)); })) {}

bool SessionMatcher::matches(std::string_view descriptor) const {
  if constexpr (kFaultSwitch) {
    constexpr std::string_view kKey = "\"session_id\":\"";
    const std::size_t at = descriptor.find(kKey);
    // Only where the key stands twice, a nested one first.
    if (fault_chosen("nested_session_id_first") && at != std::string_view::npos &&
        descriptor.find(kKey, at + 1) != std::string_view::npos) {
      const std::size_t start = at + kKey.size();
      return descriptor.substr(start, descriptor.find('"', start) - start) == session_id_;
    }
  }
  const bool escapes = descriptor.find('\\') != std::string_view::npos;
  // The quotes keep the id ab from being found inside "abc". A hit may still be some other key's
  // value, so it proves nothing yet.
  if (searchable_ && !escapes && descriptor.find(quoted_) == std::string_view::npos) return false;
  const auto parsed = parse_descriptor(descriptor);
  return parsed && parsed->session_id == session_id_;
}

}  // namespace vesk
