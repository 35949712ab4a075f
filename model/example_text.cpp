#include "model/example_text.h"

#include <nlohmann/json.hpp>

#include "toolkit/code_points.h"

namespace model {

namespace {

using nlohmann::json;

constexpr const char* kLive = "$live";

// Bytes as a JSON string where they are UTF-8, else as {"hex": "…"}, the
// one form that keeps every byte.
json bytes_json(const std::string& bytes) {
  bool valid = true;
  toolkit::for_each_code_point(bytes, [&](std::int32_t c, std::string_view) { valid = valid && c >= 0; });
  if (valid) return bytes;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    hex += kDigits[u >> 4];
    hex += kDigits[u & 15];
  }
  return json{{"hex", hex}};
}

std::string bytes_of(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  const std::string hex = j.at("hex").get<std::string>();
  if (hex.size() % 2 != 0) throw std::invalid_argument("a \"hex\" text of odd length");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

json text_json(const JsonText& text, const std::string& live) {
  if (text.raw) return json{{"raw", bytes_json(*text.raw)}};
  json members = json::array();
  for (const JsonText::Member& m : text.members) {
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

constexpr const char* kKinds[] = {"file", "link", "directory", "fifo", "unreadable"};

const char* kind_name(FileKind kind) { return kKinds[static_cast<int>(kind)]; }

FileKind kind_of(const json& j, const char* key) {
  const std::string name = j.value(key, std::string("file"));
  for (int i = 0; i < 5; ++i) {
    if (name == kKinds[i]) return static_cast<FileKind>(i);
  }
  throw std::invalid_argument(std::string("unknown ") + key + " \"" + name + "\" (file, link, directory, fifo or unreadable)");
}

constexpr const char* kHomePaths[] = {"as_is", "trailing_slash", "link", "link_with_space", "link_not_ascii", "relative"};

HomePath home_path_of(const json& j) {
  const std::string name = j.value("path", std::string("as_is"));
  for (int i = 0; i < 6; ++i) {
    if (name == kHomePaths[i]) return static_cast<HomePath>(i);
  }
  throw std::invalid_argument("unknown path \"" + name +
                              "\" (as_is, trailing_slash, link, link_with_space, link_not_ascii or relative)");
}

const char* command_name(Command command) {
  switch (command) {
    case Command::hook_idle: return "hook-idle";
    case Command::version_remind: return "version-remind";
    case Command::mistyped: return "mistyped";
  }
  return "hook-idle";
}

Command command_of(const std::string& name) {
  if (name == "hook-idle") return Command::hook_idle;
  if (name == "version-remind") return Command::version_remind;
  if (name == "mistyped") return Command::mistyped;
  throw std::invalid_argument("unknown command \"" + name + "\" (hook-idle, version-remind or mistyped)");
}

json home_json(const Home& home, const std::string& live) {
  json perches = json::array();
  for (const Perch& p : home.perches) {
    perches.push_back({{"id", p.id},
                       {"ready", p.ready},
                       {"read_only", p.read_only},
                       {"linked", p.linked},
                       {"marker", p.marker},
                       {"descriptor_kind", kind_name(p.descriptor_kind)},
                       {"plain_file", p.plain_file},
                       {"descriptor", p.descriptor ? text_json(*p.descriptor, live) : json(nullptr)}});
  }
  return {{"made", home.made},
          {"sentinel", home.sentinel ? text_json(*home.sentinel, "") : json(nullptr)},
          {"path", kHomePaths[static_cast<int>(home.path)]},
          {"sentinel_kind", kind_name(home.sentinel_kind)},
          {"veskery_file", home.veskery_file},
          {"changelog", home.changelog ? bytes_json(*home.changelog) : json(nullptr)},
          {"perches", std::move(perches)},
          {"leftovers", home.leftovers},
          {"plugin_root_apart", home.plugin_root_apart},
          {"user_home_apart", home.user_home_apart}};
}

Home home_of(const json& j, const std::string& live) {
  Home home;
  home.made = j.value("made", true);
  if (j.contains("sentinel") && !j.at("sentinel").is_null()) home.sentinel = text_of(j.at("sentinel"), "");
  if (j.contains("changelog") && !j.at("changelog").is_null()) home.changelog = bytes_of(j.at("changelog"));
  for (const json& p : j.value("perches", json::array())) {
    Perch perch;
    perch.id = p.at("id").get<std::string>();
    perch.ready = p.value("ready", true);
    perch.read_only = p.value("read_only", false);
    perch.linked = p.value("linked", false);
    perch.marker = p.value("marker", false);
    perch.descriptor_kind = kind_of(p, "descriptor_kind");
    perch.plain_file = p.value("plain_file", false);
    if (p.contains("descriptor") && !p.at("descriptor").is_null()) perch.descriptor = text_of(p.at("descriptor"), live);
    home.perches.push_back(std::move(perch));
  }
  home.path = home_path_of(j);
  home.sentinel_kind = kind_of(j, "sentinel_kind");
  home.veskery_file = j.value("veskery_file", false);
  home.leftovers = j.value("leftovers", std::vector<std::string>());
  home.plugin_root_apart = j.value("plugin_root_apart", false);
  home.user_home_apart = j.value("user_home_apart", false);
  return home;
}

json turn_json(const Turn& t) {
  json out{{"command", command_name(t.command)}, {"own_version", t.own_version}};
  switch (t.command) {
    case Command::hook_idle:
      out["payload"] = text_json(t.payload, "");
      out["echo_commune"] = t.echo_commune;
      out["with_next"] = t.with_next;
      break;
    case Command::version_remind:
      out["argument"] = t.argument;
      break;
    case Command::mistyped:
      out["word"] = t.word;
      break;
  }
  out["no_home"] = t.no_home;
  out["fresh_home"] = t.fresh_home;
  return out;
}

Turn turn_of(const json& j, std::size_t origin) {
  Turn t;
  t.command = command_of(j.value("command", std::string("hook-idle")));
  t.own_version = j.value("own_version", t.own_version);
  if (j.contains("payload")) t.payload = text_of(j.at("payload"), "");
  t.echo_commune = j.value("echo_commune", false);
  t.with_next = j.value("with_next", false);
  t.argument = j.value("argument", std::string());
  t.word = j.value("word", std::string());
  t.no_home = j.value("no_home", false);
  t.fresh_home = j.value("fresh_home", false);
  t.origin = origin;
  return t;
}

}  // namespace

std::string example_text(const Example& example, const Owners& owners) {
  const std::string live = std::to_string(owners.live);
  json turns = json::array();
  for (const Turn& t : example.turns) turns.push_back(turn_json(t));
  const json doc{{"home", home_json(example.home, live)}, {"turns", std::move(turns)}};
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::variant<Example, std::string> example_from_text(std::string_view text, const Owners& owners) {
  try {
    const json doc = json::parse(text);
    const std::string live = std::to_string(owners.live);
    Example example;
    example.home = home_of(doc.at("home"), live);
    const json& turns = doc.at("turns");
    for (std::size_t i = 0; i < turns.size(); ++i) example.turns.push_back(turn_of(turns.at(i), i));
    if (example.turns.empty()) return std::string("the example has no turns");
    return example;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace model
