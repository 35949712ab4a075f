#pragma once
// What the contract's JSON files (sentinel, descriptor, payload) say at their
// top level, read the way a strict reader reads them, and whether a lenient
// reader (comments allowed, text after the value ignored) would read more.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

enum class ValueKind { string, unsigned_number, other_number, boolean, null, object, array };

struct TopMember {
  std::string key;
  ValueKind kind = ValueKind::null;
  std::string text;               // the string's value
  std::uint64_t number = 0;       // an unsigned number's value
  bool truth = false;             // a boolean's value
};

// The members of a top-level object, in order, repeated keys kept.
struct TopObject {
  std::vector<TopMember> members;

  // Every member named `key`.
  std::vector<const TopMember*> all(std::string_view key) const;
  // The member named `key` when there is exactly one.
  const TopMember* only(std::string_view key) const;
};

// Absent unless `bytes` is exactly one JSON object, valid UTF-8, with
// nothing after it but white space.
std::optional<TopObject> read_strict(std::string_view bytes);

// The object a lenient reader finds where the strict one finds none:
// comments skipped and text after the object ignored. Absent when the
// strict reader reads it too, or when not even a lenient one does.
std::optional<TopObject> read_lenient_only(std::string_view bytes);

// Whether `bytes` begin with UTF-8's byte-order mark, which a JSON reader
// may skip or refuse: a choice the text leaves to the reader.
bool has_bom(std::string_view bytes);

// The object a reader that passes over bytes that are not UTF-8 finds,
// each ill-formed sequence taken for U+FFFD; absent when the bytes are
// valid UTF-8, or when not even so is there one object.
std::optional<TopObject> read_past_bad_utf8(std::string_view bytes);

}  // namespace model
