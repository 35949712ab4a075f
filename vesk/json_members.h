#pragma once
// Picks a few top-level members out of an untrusted JSON document.
//
// Payload, sentinel and descriptors come from outside, so no DOM is built
// from them: a DOM costs memory and time per key (an object with very many
// keys is slow to build) and we need two or three members. nlohmann's SAX
// parser walks the text with an explicit stack, so deep nesting cannot
// overflow ours, and the handler keeps a few bytes of state. The parse stops
// at the first event that rules the document out (its root is not an
// object, or a wanted key repeats); otherwise it runs to the end, so that a
// truncated document or one with trailing bytes never counts. Callers bound
// the input's size before they get here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct JsonMember {
  enum class Kind { absent, string, boolean, other };
  Kind kind = Kind::absent;
  std::string text;   // for string
  bool flag = false;  // for boolean

  bool is_string() const noexcept { return kind == Kind::string; }
  bool is_true() const noexcept { return kind == Kind::boolean && flag; }
};

// One entry per wanted key, in the order of `keys`. Absent when the bytes
// are not one well-formed JSON object (UTF-8, strict), or when a wanted key
// occurs twice: a repeated key would let two readers see two values.
std::optional<std::vector<JsonMember>> pick_top_level_members(std::string_view json,
                                                              std::span<const std::string_view> keys);

}  // namespace vesk
