/*
 * Turns an Example into indented JSON text and back, driven by field tables rather than code for
 * each struct. Going out, object_json walks a table's rows and value_json picks a form by member
 * type; coming in, object_of and value_of mirror them. A form changed on one side must change on
 * the other, or saved texts stop replaying. The live owner id travels through the calls as a
 * string, swapped for a placeholder only in rows flagged names_owner. Reading reports failure by
 * exception until example_from_text turns it into a message.
 */
#include "model/example_text.h"

#include <nlohmann/json.hpp>

#include <type_traits>

#include "model/example_fields.h"
#include "toolkit/code_points.h"

namespace model {

namespace {

using nlohmann::json;

constexpr const char* kLive = "$live";

// Bytes as a JSON string where they are UTF-8, else as {"hex": "…"}, the
// one form that keeps every byte.
json bytes_json(const std::string& bytes) {
  bool valid = true;
  // A negative code point marks bytes that don't decode; one of them sends the whole string to
  // hex.
  toolkit::for_each_code_point(bytes, [&](std::int32_t c, std::string_view) { valid = valid && c >= 0; });
  if (valid) return bytes;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Without the cast a signed char above 0x7f would shift to a negative index. Byte 0xe9 gives
    // 14 and 9, so "e9".
    const auto u = static_cast<unsigned char>(c);
    hex += kDigits[u >> 4];
    hex += kDigits[u & 15];
  }
  return json{{"hex", hex}};
}

std::string bytes_of(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  const std::string hex = j.at("hex").get<std::string>();
  // Otherwise the last digit would pass for a whole byte: "abc" would read as 0xab, 0x0c.
  if (hex.size() % 2 != 0) throw std::invalid_argument("a \"hex\" text of odd length");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

json text_json(const JsonText& text, const std::string& live) {
  // Raw bytes win: members, pretty and after are then not written, and text_of ignores them
  // likewise.
  if (text.raw) return json{{"raw", bytes_json(*text.raw)}};
  json members = json::array();
  for (const JsonText::Member& m : text.members) {
    // Each member is a [key, value] pair in an array, since an object would lose order and
    // repeated keys. With live "4242", a pid member of 4242 becomes ["pid", "$live"], while
    // another pid keeps its digits. An empty live turns the swap off.
    members.push_back({m.key, !live.empty() && m.value == live ? json(kLive) : bytes_json(m.value)});
  }
  json out{{"members", std::move(members)}};
  if (text.pretty) out["pretty"] = true;
  if (!text.after.empty()) out["after"] = bytes_json(text.after);
  return out;
}

JsonText text_of(const json& j, const std::string& live) {
  JsonText text;
  if (j.contains("raw")) {
    text.raw = bytes_of(j.at("raw"));
    return text;
  }
  for (const json& m : j.value("members", json::array())) {
    std::string value = bytes_of(m.at(1));
    text.members.push_back({m.at(0).get<std::string>(), !live.empty() && value == kLive ? live : std::move(value)});
  }
  text.pretty = j.value("pretty", false);
  if (j.contains("after")) text.after = bytes_of(j.at("after"));
  return text;
}

template <class E>
const char* name_of(E value) {
  // The enumerator's value is the index, so names must stand in enumerator order from 0, each
  // ending in a NUL because only the pointer is passed on.
  return names_of(value)[static_cast<std::size_t>(value)].data();
}

template <class E>
E value_named(const std::string& key, const std::string& name) {
  const auto names = names_of(E{});
  std::string known;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return static_cast<E>(i);
    // Builds the list for the error message: three names read "a, b or c".
    known += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  }
  throw std::invalid_argument("unknown " + key + " \"" + name + "\" (" + known + ")");
}

// `live` is the owner id a descriptor writes "$live"; a member names it
// only where its row says so.
template <class Table, class Owner>
json object_json(const Table& table, const Owner& owner, const std::string& live);
// Declared ahead because a vector of Perch sends value_json and value_of back into these two.
template <class Table, class Owner>
void object_of(const Table& table, const json& j, Owner& owner, const std::string& live);

// A member's value in the text, by its type.
template <class T>
json value_json(const T& value, const std::string& live, bool names_owner) {
  if constexpr (std::is_enum_v<T>) {
    return name_of(value);
  } else if constexpr (std::is_same_v<T, JsonText>) {
    return text_json(value, names_owner ? live : std::string());
  } else if constexpr (std::is_same_v<T, std::string>) {
    return bytes_json(value);
  } else if constexpr (std::is_same_v<T, std::vector<Perch>>) {
    json out = json::array();
    for (const Perch& p : value) out.push_back(object_json(kPerchFields, p, live));
    return out;
  } else if constexpr (std::is_same_v<T, std::vector<Variable>>) {
    json out = json::array();  // [name, value], a removed one's value null
    for (const Variable& v : value) out.push_back({v.name, v.value ? bytes_json(*v.value) : json(nullptr)});
    return out;
  } else {
    return value;
  }
}

template <class T>
void value_of(const std::string& key, const json& j, T& value, const std::string& live, bool names_owner) {
  if constexpr (std::is_enum_v<T>) {
    value = value_named<T>(key, j.get<std::string>());
  } else if constexpr (std::is_same_v<T, JsonText>) {
    value = text_of(j, names_owner ? live : std::string());
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = bytes_of(j);
  } else if constexpr (std::is_same_v<T, std::vector<Perch>>) {
    // Appends to what the member already holds, so a vector field must start out empty.
    for (const json& p : j) object_of(kPerchFields, p, value.emplace_back(), live);
  } else if constexpr (std::is_same_v<T, std::vector<Variable>>) {
    for (const json& v : j) {
      value.push_back({v.at(0).get<std::string>(),
                       v.at(1).is_null() ? std::nullopt : std::optional<std::string>(bytes_of(v.at(1)))});
    }
  } else {
    value = j.get<T>();
  }
}

// An empty optional becomes null, distinct from an empty string. Both optional overloads must
// precede object_json and object_of, whose name lookup would otherwise miss them.
template <class T>
json value_json(const std::optional<T>& value, const std::string& live, bool names_owner) {
  return value ? value_json(*value, live, names_owner) : json(nullptr);
}

template <class T>
void value_of(const std::string& key, const json& j, std::optional<T>& value, const std::string& live, bool names_owner) {
  if (j.is_null()) return value.reset();
  value_of(key, j, value.emplace(), live, names_owner);
}

template <class Table, class Owner>
json object_json(const Table& table, const Owner& owner, const std::string& live) {
  json out = json::object();
  for_each_field(table, [&](const auto& f) {
    // A row skipped here is one object_of will find missing and leave at its default.
    if (!f.written(owner)) return;
    out[std::string(f.key)] = value_json(owner.*f.member, live, f.options.names_owner);
  });
  return out;
}

// Members left out keep the owner's defaults, which are the rows' plain values.
template <class Table, class Owner>
void object_of(const Table& table, const json& j, Owner& owner, const std::string& live) {
  // The table is walked, not the JSON, so a key without a row is passed over.
  for_each_field(table, [&](const auto& f) {
    const std::string key(f.key);
    if (!j.contains(key)) {
      if (f.options.required) (void)j.at(key);  // throws, naming the member
      return;
    }
    value_of(key, j.at(key), owner.*f.member, live, f.options.names_owner);
  });
}

}  // namespace

std::string example_text(const Example& example, const Owners& owners) {
  const std::string live = std::to_string(owners.live);
  json turns = json::array();
  for (const Turn& t : example.turns) turns.push_back(object_json(kTurnFields, t, live));
  const json doc{{"home", object_json(kHomeFields, example.home, live)}, {"turns", std::move(turns)}};
  // Member keys skip bytes_json, so one that isn't UTF-8 gets replacement characters here instead
  // of making dump throw.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::variant<Example, std::string> example_from_text(std::string_view text, const Owners& owners) {
  try {
    const json doc = json::parse(text);
    const std::string live = std::to_string(owners.live);
    Example example;
    // "home" and "turns" must both be present, even if nearly empty; at throws otherwise.
    object_of(kHomeFields, doc.at("home"), example.home, live);
    const json& turns = doc.at("turns");
    for (std::size_t i = 0; i < turns.size(); ++i) {
      Turn& t = example.turns.emplace_back();
      object_of(kTurnFields, turns.at(i), t, live);
      // Numbered by place in the list, as generate does, so turns removed by hand leave no gaps.
      t.origin = i;
    }
    if (example.turns.empty()) return std::string("the example has no turns");
    return example;
  } catch (const std::exception& e) {
    // Parse errors, missing members, wrong types and unknown enum names all end here as the
    // returned message.
    return std::string(e.what());
  }
}

}  // namespace model
