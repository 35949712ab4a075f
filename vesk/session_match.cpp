/*
 * Decides whether a descriptor names the session, with a substring search first and a parse where
 * that cannot rule it out.
 */
#include "vesk/session_match.h"

#include <algorithm>

#include "vesk/perch.h"
#include "vesk/seams.h"

namespace vesk {

namespace {

// Characters a JSON writer may put out escaped.
bool may_be_escaped(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x7f; }

}  // namespace

// quoted_ is built from session_id_, which must therefore stay declared before it.
SessionMatcher::SessionMatcher(std::string_view session_id)
    : session_id_(session_id),
      quoted_("\"" + session_id_ + "\""),
      searchable_(std::none_of(session_id.begin(), session_id.end(),
                               [](char c) { return may_be_escaped(static_cast<unsigned char>(c)); })) {}

bool SessionMatcher::matches(std::string_view descriptor) const {
  if (const std::optional<bool> answer = seam::session_match(descriptor, session_id_)) return *answer;
  const bool escapes = descriptor.find('\\') != std::string_view::npos;
  // For the id ab, a descriptor holding only "abc" lacks the closing quote and is skipped; a hit
  // may be another member's value.
  if (searchable_ && !escapes && descriptor.find(quoted_) == std::string_view::npos) return false;
  const auto parsed = parse_descriptor(descriptor);
  return parsed && parsed->session_id == session_id_;
}

}  // namespace vesk
