#pragma once
// Tells whether a descriptor's bytes name one session, parsing as few
// descriptors as possible: with thousands of perches, most belong to other
// sessions, and a substring search rules those out far quicker than a JSON
// parse.
//
// The search is only a pre-filter, and a sound one: where it finds the
// quoted id the descriptor is parsed and its `session_id` compared. It may
// skip a descriptor only when the id cannot stand there in another
// spelling. JSON may escape any character, but an escape needs a backslash,
// so a descriptor without one holds every string as its raw bytes. An id
// with a character that JSON writers escape (a quote, a backslash, a
// control character, DEL) or with non-ASCII bytes, which some writers put out as
// \u escapes, is never searched for: such descriptors are always parsed.

#include <string>
#include <string_view>

namespace vesk {

class SessionMatcher {
 public:
  // `session_id` must not be empty.
  explicit SessionMatcher(std::string_view session_id);

  bool matches(std::string_view descriptor) const;

 private:
  std::string session_id_;
  std::string quoted_;  // "<id>", as the id appears when written without escapes
  bool searchable_;     // false: every descriptor is parsed
};

}  // namespace vesk
