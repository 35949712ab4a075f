#pragma once
// Each member of a home, a perch and a turn, stated once: its name in a
// saved example's text, the member itself, its plain value, and what a
// saved text, a failure's words, shrinking and the input classes make of
// it. The saved text, the shrinker and the classes walk these tables, so a
// new member is a row here (and its draw, its outcomes, its staging).
//
// Row order is the order shrinking tries "back to plain", simplest first;
// a saved text's members are sorted by name whatever the order here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/describe.h"
#include "model/home.h"

namespace model {

// When a member is written in a saved text: away from plain, or (the
// members older than this table, so that a text saved before it is written
// alike) wherever it means anything, or always.
enum class Written { unless_plain, where_meant, always };

template <class Owner>
struct FieldOptions {
  Written written = Written::unless_plain;
  // Where it means anything (none: everywhere): only there is it written,
  // set back to plain or counted as its class.
  bool (*means)(const Owner&) = nullptr;
  bool shrinks = true;                   // shrinking tries setting it back to plain
  void (*to_plain)(Owner&) = nullptr;    // how, when the member alone is not enough
  bool required = false;                 // a saved text must name it
  bool names_owner = false;              // a descriptor: its live owner written "$live"
  std::string_view input_class{};        // the class of an example with it away from plain
  // Its words in a failure, said where it is away from plain, after the
  // describer's own; in order of `said_at` (the same: in row order).
  std::string (*words)(const Owner&) = nullptr;
  int said_at = 100;
};

template <class Owner, class T>
struct Field {
  std::string_view key;
  T Owner::*member;
  T plain;
  FieldOptions<Owner> options;

  bool means_here(const Owner& owner) const { return options.means == nullptr || options.means(owner); }
  bool away(const Owner& owner) const { return means_here(owner) && !(owner.*member == plain); }
  bool written(const Owner& owner) const {
    return options.written == Written::always || (options.written == Written::where_meant ? means_here(owner) : away(owner));
  }
  void make_plain(Owner& owner) const {
    if (options.to_plain != nullptr) {
      options.to_plain(owner);
    } else {
      owner.*member = plain;
    }
  }
};

template <class Owner, class T>
Field<Owner, T> field(std::string_view key, T Owner::*member, std::type_identity_t<T> plain,
                      FieldOptions<Owner> options = {}) {
  return {key, member, std::move(plain), options};
}

// Calls `f` with each row of a table, in order.
template <class Table, class F>
void for_each_field(const Table& table, F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, table);
}

// Each one-step "back to plain" of `owner`, in row order: `change` is
// called with a function that makes the step on a copy.
template <class Table, class Owner, class Change>
void for_each_plainer(const Table& table, const Owner& owner, Change&& change) {
  for_each_field(table, [&](const auto& f) {
    if (f.options.shrinks && f.away(owner)) change([&f](Owner& copy) { f.make_plain(copy); });
  });
}

// The words of every member of `owner` that has some to say, in order.
template <class Table, class Owner>
std::string words_of(const Table& table, const Owner& owner) {
  std::vector<std::pair<int, std::string>> said;
  for_each_field(table, [&](const auto& f) {
    if (f.options.words != nullptr && f.away(owner)) said.emplace_back(f.options.said_at, f.options.words(owner));
  });
  std::stable_sort(said.begin(), said.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [at, words] : said) out += words;
  return out;
}

// The names of an enum's values in a saved text, in the enum's order.
inline std::span<const std::string_view> names_of(Command) {
  static constexpr std::array<std::string_view, 3> kNames = {"hook-idle", "version-remind", "mistyped"};
  return kNames;
}
inline std::span<const std::string_view> names_of(FileKind) {
  static constexpr std::array<std::string_view, 5> kNames = {"file", "link", "directory", "fifo", "unreadable"};
  return kNames;
}
inline std::span<const std::string_view> names_of(StreamEnd) {
  static constexpr std::array<std::string_view, 4> kNames = {"pipe", "closed", "reader_gone", "held_open"};
  return kNames;
}
inline std::span<const std::string_view> names_of(HomePath) {
  static constexpr std::array<std::string_view, 8> kNames = {"as_is",          "trailing_slash",   "link",
                                                             "link_with_space", "link_not_ascii",   "relative",
                                                             "named_with_space", "named_not_ascii"};
  return kNames;
}
inline std::span<const std::string_view> names_of(LinkTo) {
  static constexpr std::array<std::string_view, 3> kNames = {"none", "in_home", "out_of_home"};
  return kNames;
}

namespace fields {

inline bool hook(const Turn& t) { return t.command == Command::hook_idle; }
inline bool remind(const Turn& t) { return t.command == Command::version_remind; }
inline bool mistyped(const Turn& t) { return t.command == Command::mistyped; }
inline bool with_sentinel(const Home& h) { return h.sentinel.has_value(); }
// A hook's, and a reminder's only where it starts with the next (texts
// saved before reminders could start at once name none).
inline bool starts_at_once_here(const Turn& t) { return hook(t) || (remind(t) && t.with_next); }

inline std::string variable_words(const Turn& t) {
  std::string out;
  for (const Variable& v : t.variables) out += v.value ? " with " + v.name + "=" + shown(*v.value) : " without " + v.name;
  return out;
}

inline std::string stream_words(StreamEnd end, const char* name) {
  if (end == StreamEnd::closed) return std::string(", ") + name + " closed";
  if (end == StreamEnd::reader_gone) return std::string(", ") + name + " a pipe whose reader is gone";
  if (end == StreamEnd::held_open) return std::string(", ") + name + " held open after the payload";
  return "";
}

inline std::string leftover_words(const Home& h) {
  std::string out;
  for (const std::string& leftover : h.leftovers) out += "; leftover " + leftover;
  return out;
}

inline std::string path_words(const Home& h) {
  switch (h.path) {
    case HomePath::trailing_slash: return "; TAV_HOME with a trailing slash";
    case HomePath::link: return "; TAV_HOME a link to it";
    case HomePath::link_with_space: return "; TAV_HOME a link to it named \"the home\"";
    case HomePath::link_not_ascii: return "; TAV_HOME a link to it named \"hömé-ü\"";
    case HomePath::relative: return "; TAV_HOME relative to the tool's working directory";
    case HomePath::named_with_space: return "; the home a directory named \"the home\"";
    case HomePath::named_not_ascii: return "; the home a directory named \"hömé-ü\"";
    case HomePath::as_is: break;
  }
  return "";
}

inline std::string veskery_link_words(const Home& h) {
  return h.veskery_link == LinkTo::in_home ? "; veskery a link elsewhere in the home" : "; veskery a link out of the home";
}

inline std::string directory_link_words(const Perch& p) {
  return p.directory_link == LinkTo::in_home ? ", its directory a link elsewhere in the home"
                                             : ", its directory a link out of the home";
}

inline std::string descriptor_kind_words(const Perch& p) {
  if (p.descriptor_kind == FileKind::directory) return ", info.json a directory";
  if (p.descriptor_kind == FileKind::unreadable) return ", info.json mode 000";
  return "";
}

inline std::string spool_words(const Perch& p) {
  std::string out = ", its spool already holding ";
  for (std::size_t i = 0; i < p.spool.size(); ++i) {
    const SpoolRow row = spool_row(p.spool[i]);
    out += (i ? ", " : "") + row.from;
    if (row.block) out += " " + row.block->first + " → " + row.block->second;
  }
  return out;
}

inline std::string no_home_words(const Turn& t) {
  return t.fresh_home ? " without TAV_HOME, HOME a fresh directory" : " without TAV_HOME, HOME=/dev/null";
}

}  // namespace fields

inline const auto kHomeFields = std::make_tuple(
    field("made", &Home::made, true, {.written = Written::always, .shrinks = false}),
    field("leftovers", &Home::leftovers, {},
          {.written = Written::always, .input_class = "leftover_files", .words = fields::leftover_words}),
    field("plugin_root_apart", &Home::plugin_root_apart, false, {.written = Written::always}),
    field("user_home_apart", &Home::user_home_apart, false,
          {.written = Written::always, .input_class = "user_home_apart",
           .words = [](const Home&) -> std::string { return "; HOME a directory of its own"; }}),
    field("sentinel", &Home::sentinel, std::nullopt, {.written = Written::always}),
    field("sentinel_kind", &Home::sentinel_kind, FileKind::file,
          {.written = Written::always, .means = fields::with_sentinel}),
    field("veskery_file", &Home::veskery_file, false, {.written = Written::always, .input_class = "veskery_a_plain_file"}),
    field("veskery_link", &Home::veskery_link, LinkTo::none, {.words = fields::veskery_link_words}),
    field("path", &Home::path, HomePath::as_is, {.written = Written::always, .words = fields::path_words}),
    field("changelog", &Home::changelog, std::nullopt, {.written = Written::always}),
    field("perches", &Home::perches, {}, {.written = Written::always, .shrinks = false}));

inline const auto kPerchFields = std::make_tuple(
    field("id", &Perch::id, "", {.written = Written::always, .shrinks = false, .required = true}),
    field("read_only", &Perch::read_only, false,
          {.written = Written::always, .input_class = "perch_read_only",
           .words = [](const Perch&) -> std::string { return ", read-only"; }, .said_at = 4}),
    field("linked", &Perch::linked, false,
          {.written = Written::always, .words = [](const Perch&) -> std::string { return ", info.json a link"; }, .said_at = 1}),
    field("descriptor_kind", &Perch::descriptor_kind, FileKind::file,
          {.written = Written::always, .words = fields::descriptor_kind_words, .said_at = 3}),
    field("plain_file", &Perch::plain_file, false, {.written = Written::always, .input_class = "perch_a_plain_file"}),
    field("directory_link", &Perch::directory_link, LinkTo::none, {.words = fields::directory_link_words, .said_at = 0}),
    field("marker", &Perch::marker, false,
          {.written = Written::always, .input_class = "perch_with_marker",
           .words = [](const Perch&) -> std::string { return ", .more-done already there"; }, .said_at = 2}),
    field("ready", &Perch::ready, true, {.written = Written::always, .input_class = "perch_not_ready"}),
    field("spool", &Perch::spool, {},
          {.input_class = "spool_before_first_turn", .words = fields::spool_words, .said_at = 5}),
    field("descriptor", &Perch::descriptor, std::nullopt,
          {.written = Written::always, .shrinks = false, .names_owner = true}));

inline const auto kTurnFields = std::make_tuple(
    field("command", &Turn::command, Command::hook_idle, {.written = Written::always, .shrinks = false}),
    field("payload", &Turn::payload, {}, {.written = Written::where_meant, .means = fields::hook, .shrinks = false}),
    field("argument", &Turn::argument, "", {.written = Written::where_meant, .means = fields::remind, .shrinks = false}),
    field("word", &Turn::word, "", {.written = Written::where_meant, .means = fields::mistyped, .shrinks = false}),
    field("with_next", &Turn::with_next, false, {.written = Written::where_meant, .means = fields::starts_at_once_here}),
    field("echo_commune", &Turn::echo_commune, false,
          {.written = Written::where_meant, .means = fields::hook, .input_class = "echo_commune",
           .words = [](const Turn&) -> std::string { return " with VESK_ECHO_COMMUNE=1"; }, .said_at = 2}),
    field("no_home", &Turn::no_home, false,
          {.written = Written::always, .to_plain = [](Turn& t) { t.no_home = t.fresh_home = false; },
           .words = fields::no_home_words, .said_at = 3}),
    field("fresh_home", &Turn::fresh_home, false, {.written = Written::always}),
    field("own_version", &Turn::own_version, "1.10.10",
          {.written = Written::always, .words = [](const Turn& t) { return " as " + shown(t.own_version); }, .said_at = 1}),
    // The turn-side classes: each written only away from plain.
    field("variables", &Turn::variables, {}, {.words = fields::variable_words, .said_at = 2}),
    field("input", &Turn::input, StreamEnd::pipe,
          {.words = [](const Turn& t) { return fields::stream_words(t.input, "standard input"); }, .said_at = 4}),
    field("output", &Turn::output, StreamEnd::pipe,
          {.words = [](const Turn& t) { return fields::stream_words(t.output, "standard output"); }, .said_at = 4}),
    field("errors", &Turn::errors, StreamEnd::pipe,
          {.words = [](const Turn& t) { return fields::stream_words(t.errors, "standard error"); }, .said_at = 4}),
    field("bom", &Turn::bom, false,
          {.means = fields::hook, .words = [](const Turn&) -> std::string { return " after a byte-order mark"; },
           .said_at = 0}),
    field("not_utf8", &Turn::not_utf8, false,
          {.means = fields::hook,
           .words = [](const Turn&) -> std::string { return " with a member whose bytes are no UTF-8"; }, .said_at = 0}),
    field("payload_size", &Turn::payload_size, std::size_t{0},
          {.means = fields::hook,
           .words = [](const Turn& t) { return " padded to " + std::to_string(t.payload_size) + " bytes"; },
           .said_at = 0}));

}  // namespace model
