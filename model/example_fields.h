#pragma once
// Each member of a home, a perch and a turn, stated once: its name in a
// saved example's text, the member itself, its plain value, and what a
// saved text, a failure's words, shrinking and the input classes make of
// it. The saved text, the shrinker and the classes walk these tables, so a
// new member is a row here (and its draw, its outcomes, its staging).
//
// Row order is the order shrinking tries "back to plain", simplest first;
// a saved text's members are sorted by name whatever the order here.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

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
  bool one_by_one = false;               // a list: shrinking drops each item, not all at once
  bool required = false;                 // a saved text must name it
  bool names_owner = false;              // a descriptor: its live owner written "$live"
  std::string_view input_class{};        // the class of an example with it away from plain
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

// The names of an enum's values in a saved text, in the enum's order.
inline std::span<const std::string_view> names_of(Command) {
  static constexpr std::array<std::string_view, 3> kNames = {"hook-idle", "version-remind", "mistyped"};
  return kNames;
}
inline std::span<const std::string_view> names_of(FileKind) {
  static constexpr std::array<std::string_view, 5> kNames = {"file", "link", "directory", "fifo", "unreadable"};
  return kNames;
}
inline std::span<const std::string_view> names_of(HomePath) {
  static constexpr std::array<std::string_view, 6> kNames = {"as_is", "trailing_slash", "link",
                                                             "link_with_space", "link_not_ascii", "relative"};
  return kNames;
}

namespace fields {

inline bool hook(const Turn& t) { return t.command == Command::hook_idle; }
inline bool remind(const Turn& t) { return t.command == Command::version_remind; }
inline bool mistyped(const Turn& t) { return t.command == Command::mistyped; }
inline bool with_sentinel(const Home& h) { return h.sentinel.has_value(); }

}  // namespace fields

inline const auto kHomeFields = std::make_tuple(
    field("made", &Home::made, true, {.written = Written::always, .shrinks = false}),
    field("leftovers", &Home::leftovers, {}, {.written = Written::always}),
    field("plugin_root_apart", &Home::plugin_root_apart, false, {.written = Written::always}),
    field("user_home_apart", &Home::user_home_apart, false, {.written = Written::always}),
    field("sentinel", &Home::sentinel, std::nullopt, {.written = Written::always}),
    field("sentinel_kind", &Home::sentinel_kind, FileKind::file,
          {.written = Written::always, .means = fields::with_sentinel}),
    field("veskery_file", &Home::veskery_file, false, {.written = Written::always}),
    field("path", &Home::path, HomePath::as_is, {.written = Written::always}),
    field("changelog", &Home::changelog, std::nullopt, {.written = Written::always}),
    field("perches", &Home::perches, {}, {.written = Written::always, .shrinks = false}));

inline const auto kPerchFields = std::make_tuple(
    field("id", &Perch::id, "", {.written = Written::always, .shrinks = false, .required = true}),
    field("read_only", &Perch::read_only, false, {.written = Written::always}),
    field("linked", &Perch::linked, false, {.written = Written::always}),
    field("descriptor_kind", &Perch::descriptor_kind, FileKind::file, {.written = Written::always}),
    field("plain_file", &Perch::plain_file, false, {.written = Written::always}),
    field("marker", &Perch::marker, false, {.written = Written::always}),
    field("ready", &Perch::ready, true, {.written = Written::always}),
    field("descriptor", &Perch::descriptor, std::nullopt,
          {.written = Written::always, .shrinks = false, .names_owner = true}));

inline const auto kTurnFields = std::make_tuple(
    field("command", &Turn::command, Command::hook_idle, {.written = Written::always, .shrinks = false}),
    field("payload", &Turn::payload, {}, {.written = Written::where_meant, .means = fields::hook, .shrinks = false}),
    field("argument", &Turn::argument, "", {.written = Written::where_meant, .means = fields::remind, .shrinks = false}),
    field("word", &Turn::word, "", {.written = Written::where_meant, .means = fields::mistyped, .shrinks = false}),
    field("with_next", &Turn::with_next, false, {.written = Written::where_meant, .means = fields::hook}),
    field("echo_commune", &Turn::echo_commune, false,
          {.written = Written::where_meant, .means = fields::hook, .input_class = "echo_commune"}),
    field("no_home", &Turn::no_home, false,
          {.written = Written::always, .to_plain = [](Turn& t) { t.no_home = t.fresh_home = false; }}),
    field("fresh_home", &Turn::fresh_home, false, {.written = Written::always}),
    field("own_version", &Turn::own_version, "1.10.10", {.written = Written::always}));

}  // namespace model
