/*
 * Reads JSON text through nlohmann's SAX parser and keeps just the top-level object's members, so
 * nested content is parsed but never stored. The strict, lenient and mended readings all end in
 * one helper, which runs a fresh handler over the bytes and takes its object only if the parse
 * succeeded. Inside the handler a depth counter decides whether an event describes a top-level
 * member or is skipped. Malformed text and a top level that is not an object both come back as an
 * empty optional.
 */
#include "model/json_reading.h"

#include "toolkit/code_points.h"

#include <nlohmann/json.hpp>

namespace model {

namespace {

// Records the top level's members and skips everything deeper.
class TopLevel : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<TopObject> result() && {
    if (!object_ || failed_) return std::nullopt;
    return std::move(object_);
  }

  bool null() override { return value(ValueKind::null); }
  bool boolean(bool truth) override {
    if (at_top()) pending().truth = truth;
    return value(ValueKind::boolean);
  }
  // Negative integers arrive here, so -1 is other_number and the member's number stays 0.
  bool number_integer(number_integer_t) override { return value(ValueKind::other_number); }
  bool number_unsigned(number_unsigned_t n) override {
    if (at_top()) pending().number = n;
    return value(ValueKind::unsigned_number);
  }
  bool number_float(number_float_t, const string_t&) override { return value(ValueKind::other_number); }
  bool string(string_t& s) override {
    if (at_top()) pending().text = s;
    return value(ValueKind::string);
  }
  bool binary(binary_t&) override { return value(ValueKind::other_number); }
  bool start_object(std::size_t) override { return open(ValueKind::object); }
  bool key(string_t& k) override {
    // The null kind is a placeholder until the value's event fills in this last member. A repeated
    // key adds another entry.
    if (depth_ == 1) object_->members.push_back(TopMember{k, ValueKind::null, {}, 0, false});
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(ValueKind::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    failed_ = true;
    return false;
  }

 private:
  bool at_top() const { return depth_ == 1; }
  TopMember& pending() { return object_->members.back(); }
  bool value(ValueKind kind) {
    if (depth_ == 0) return not_an_object();
    if (at_top()) pending().kind = kind;
    return true;
  }
  // The kind is recorded before the depth rises, while the last member is still the container's
  // own. In {"a":{"b":1}}, a becomes an object at depth 1, then b and 1 pass at depth 2
  // unrecorded.
  bool open(ValueKind kind) {
    if (depth_ == 0) {
      if (kind != ValueKind::object) return not_an_object();
      object_.emplace();
    } else if (at_top()) {
      pending().kind = kind;
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool not_an_object() {
    failed_ = true;
    return false;
  }

  std::optional<TopObject> object_;
  int depth_ = 0;
  bool failed_ = false;
};

std::optional<TopObject> read(std::string_view bytes, bool strict, bool comments) {
  TopLevel sax;
  try {
    if (!nlohmann::json::sax_parse(bytes, &sax, nlohmann::json::input_format_t::json, strict, comments)) {
      return std::nullopt;
    }
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return std::move(sax).result();
}

}  // namespace

// The pointers point into members, so they last only until that vector changes or is destroyed.
std::vector<const TopMember*> TopObject::all(std::string_view key) const {
  std::vector<const TopMember*> found;
  for (const TopMember& m : members) {
    if (m.key == key) found.push_back(&m);
  }
  return found;
}

// A repeated key gives null just as a missing one does; all() tells the two apart.
const TopMember* TopObject::only(std::string_view key) const {
  const auto found = all(key);
  return found.size() == 1 ? found.front() : nullptr;
}

std::optional<TopObject> read_strict(std::string_view bytes) { return read(bytes, true, false); }

// The parser skips a leading mark, so a successful strict reading does not show whether one was
// there.
bool has_bom(std::string_view bytes) { return bytes.starts_with("\xEF\xBB\xBF"); }

std::optional<TopObject> read_past_bad_utf8(std::string_view bytes) {
  std::string mended;
  bool bad = false;
  toolkit::for_each_code_point(bytes, [&](std::int32_t c, std::string_view piece) {
    bad = bad || c < 0;
    mended += c < 0 ? std::string_view("\xEF\xBF\xBD") : piece;
  });
  if (!bad) return std::nullopt;
  return read_strict(mended);
}

std::optional<TopObject> read_lenient_only(std::string_view bytes) {
  if (read_strict(bytes)) return std::nullopt;
  return read(bytes, false, true);
}

}  // namespace model
