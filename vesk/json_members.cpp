/*
 * Picks wanted members out of a JSON object without building a document tree. The parser calls the
 * picker for each token; a key at depth 1 selects an output slot, and the value that follows fills
 * it. Nested content only moves the depth counter. A callback that returns false stops the parse,
 * and the whole result is then dropped.
 */
#include "vesk/json_members.h"

#include <nlohmann/json.hpp>

namespace vesk {

namespace {

using json = nlohmann::json;

// Depth is 0 before the root object, 1 among its members and higher inside nested values. Results
// go by index: out_[i] belongs to keys_[i], so both must have the same size.
class MemberPicker {
 public:
  MemberPicker(std::span<const std::string_view> keys, std::vector<JsonMember>& out) : keys_(keys), out_(out) {}

  bool null() { return value(JsonMember::Kind::other); }
  bool boolean(bool v) {
    if (!value(JsonMember::Kind::boolean)) return false;
    // The kind is already recorded by value(); only the wanted member's content is left to store.
    if (target()) target()->flag = v;
    return true;
  }
  bool number_integer(json::number_integer_t) { return value(JsonMember::Kind::other); }
  bool number_unsigned(json::number_unsigned_t) { return value(JsonMember::Kind::other); }
  bool number_float(json::number_float_t, const json::string_t&) { return value(JsonMember::Kind::other); }
  bool string(json::string_t& v) {
    if (!value(JsonMember::Kind::string)) return false;
    if (target()) target()->text = std::move(v);
    return true;
  }
  bool binary(json::binary_t&) { return value(JsonMember::Kind::other); }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    return open_container();
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) return false;  // the root must be an object
    return open_container();
  }
  bool end_object() { return close_container(); }
  bool end_array() { return close_container(); }

  bool key(json::string_t& k) {
    // For a wanted "a" in {"a":{"b":1}}, the key "b" arrives at depth 2 and is passed over, even
    // if "b" is wanted too.
    if (depth_ != 1) return true;
    current_ = kNone;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == k) {
        // A slot that is no longer absent has had its value, so a second one would make the answer
        // ambiguous. Repeats of unwanted keys pass.
        if (out_[i].kind != JsonMember::Kind::absent) return false;  // repeated
        current_ = i;
        break;
      }
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  JsonMember* target() { return depth_ == 1 && current_ != kNone ? &out_[current_] : nullptr; }

  // A scalar: at the root it rules the document out; as a wanted member it is recorded.
  bool value(JsonMember::Kind kind) {
    if (depth_ == 0) return false;
    if (JsonMember* m = target()) m->kind = kind;
    return true;
  }

  bool open_container() {
    // Record the kind before the depth grows, because target() yields a slot only at depth 1.
    if (JsonMember* m = target()) m->kind = JsonMember::Kind::other;
    ++depth_;
    return true;
  }

  bool close_container() {
    --depth_;
    // Back among the root's members, the selected slot is done until the next key.
    if (depth_ == 1) current_ = kNone;
    return true;
  }

  std::span<const std::string_view> keys_;
  std::vector<JsonMember>& out_;
  std::size_t depth_ = 0;
  std::size_t current_ = kNone;
};

}  // namespace

std::optional<std::vector<JsonMember>> pick_top_level_members(std::string_view json_text,
                                                              std::span<const std::string_view> keys) {
  // JSON text never holds a raw NUL, and nlohmann's lexer would take one for
  // the end of input and ignore what follows it.
  if (json_text.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<JsonMember> members(keys.size());
  MemberPicker picker(keys, members);
  const bool ok = json::sax_parse(json_text.begin(), json_text.end(), &picker, json::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return std::nullopt;
  return members;
}

}  // namespace vesk
