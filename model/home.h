#pragma once
// A home and the turns run in it, as data: what the generator makes, the
// shrinker simplifies, the runner writes out and the model judges. The JSON
// files are kept as their members, so that a shrinker can drop one; the
// model itself reads only the bytes they render to.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {

// A JSON object as written: members in order (repeats allowed), each value
// as raw JSON text; a member with an empty key is a comment, written as its
// value between the members. `raw`, when set, replaces the whole text.
struct JsonText {
  struct Member {
    std::string key;
    std::string value;
    bool operator==(const Member&) const = default;
  };
  std::vector<Member> members;
  bool pretty = false;
  std::string after;               // text after the closing brace
  std::optional<std::string> raw;

  std::string bytes() const;
  // The raw JSON text of the first member named `key`, if any.
  const std::string* value_of(const std::string& key) const;
  bool operator==(const JsonText&) const = default;
};

// A JSON string literal holding `text`.
std::string json_string(const std::string& text);

// What stands where the home's file is expected: the file, or a symbolic
// link to its text elsewhere in the home, a directory, a FIFO, or the file
// with no read permission (mode 000; root still reads it).
enum class FileKind { file, link, directory, fifo, unreadable };

// A directory that is a symbolic link to the real one: elsewhere in the
// home, or beside the home, out of it.
enum class LinkTo { none, in_home, out_of_home };

// The sender the contract gives a version-change row, the tool's own.
inline constexpr const char* kToolSender = "version-change";

// A row a perch's spool holds before the first turn, as a saved text names
// it: "FROM" (a body of that sender's own) or "FROM OLD NEW" (the tool's
// block for OLD → NEW, as the tool writes it), FROM kToolSender for an
// earlier row of the tool.
struct SpoolRow {
  std::string from;
  std::optional<std::pair<std::string, std::string>> block;  // old and new version
  bool operator==(const SpoolRow&) const = default;
};
SpoolRow spool_row(const std::string& text);

struct Perch {
  std::string id;                       // its directory under veskery
  bool ready = true;                    // the `ready` marker
  bool read_only = false;               // its directory unwritable (root included)
  std::optional<JsonText> descriptor;   // info.json; absent: no file
  bool linked = false;                  // info.json a symbolic link to the descriptor elsewhere in the home
  bool marker = false;                  // a .more-done already there, of an echo commune before
  FileKind descriptor_kind = FileKind::file;  // directory or unreadable: no descriptor a tool can read
  bool plain_file = false;              // veskery/<id> a plain file holding the descriptor's text: no perch
  LinkTo directory_link = LinkTo::none; // veskery/<id> a link to the perch's real directory
  // The rows its spool.db holds before the first turn, oldest first, each
  // as spool_row reads it, made in the tool's own row shape; none: no spool.
  std::vector<std::string> spool = {};
  bool operator==(const Perch&) const = default;
};

// How TAV_HOME names the home: as it is, with a trailing slash, through a
// symbolic link beside it (a plain name, one with spaces, one not ASCII),
// relative to the tool's working directory (the stage's root), or as it is
// with the home itself a directory named with spaces or not in ASCII.
enum class HomePath { as_is, trailing_slash, link, link_with_space, link_not_ascii, relative, named_with_space, named_not_ascii };

struct Home {
  bool made = true;                     // the home directory exists
  HomePath path = HomePath::as_is;      // how TAV_HOME names it
  std::optional<JsonText> sentinel;     // last-seen-version.json
  FileKind sentinel_kind = FileKind::file;  // with a sentinel: what stands at its path
  bool veskery_file = false;            // veskery a plain file: no perch at all
  LinkTo veskery_link = LinkTo::none;   // veskery a link to the real directory of the perches
  std::optional<std::string> changelog; // CHANGELOG.md
  std::vector<Perch> perches;
  std::vector<std::string> leftovers;   // files a killed run left in the home
  // Where the host keeps the other places: CLAUDE_PLUGIN_ROOT (and the
  // changelog in it) a directory of its own, HOME and USERPROFILE another;
  // otherwise both are the home, as in the sixteen.
  bool plugin_root_apart = false;
  bool user_home_apart = false;
};

enum class Command { hook_idle, version_remind, mistyped };

// How a standard stream reaches the tool: the host's pipe, or as real use
// may give it otherwise (a descriptor closed, a reader gone, a writer that
// keeps standard input open after its payload).
enum class StreamEnd { pipe, closed, reader_gone, held_open };

// A variable the turn sets (a value) or removes (none) after the host's
// own: the product's other variables, a host variable left out.
struct Variable {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const Variable&) const = default;
};

struct Turn {
  Command command = Command::hook_idle;
  std::string word;                     // the mistyped command word
  JsonText payload;                     // hook-idle's standard input
  std::string own_version = "1.10.10";  // TAV_OVERRIDE_PKG_VERSION
  bool echo_commune = false;            // VESK_ECHO_COMMUNE=1
  bool no_home = false;                 // TAV_HOME unset, HOME a home that cannot be: no home at all
  bool fresh_home = false;              // with no_home: HOME a fresh directory, the tool's default home not made yet
  std::string argument;                 // version-remind's version
  bool with_next = false;               // starts at the same moment as the next turn
  std::size_t origin = 0;               // its place among the turns as generated, kept through shrinking
  std::vector<Variable> variables;      // after the host's environment
  StreamEnd input = StreamEnd::pipe;    // closed or held_open
  StreamEnd output = StreamEnd::pipe;   // closed or reader_gone
  StreamEnd errors = StreamEnd::pipe;   // closed or reader_gone
  bool bom = false;                     // the payload begins with a UTF-8 byte-order mark
  bool not_utf8 = false;                // the payload holds a member whose bytes are no UTF-8
  std::size_t payload_size = 0;         // the payload padded to this many bytes; 0: as written
};

// The bytes the turn writes to standard input: the payload, with its
// padding, its bytes that are no UTF-8 and its byte-order mark.
std::string stdin_bytes(const Turn& turn);

// The value the turn gives `name` after the host's environment: set, removed
// (an empty optional inside), or not named at all (none).
std::optional<std::optional<std::string>> variable(const Turn& turn, const std::string& name);

// Whether the turn names its own version (TAV_OVERRIDE_PKG_VERSION a SemVer
// version): without one, the tool's is its built-in version, which only it
// knows. The version it names, or own_version.
bool own_version_known(const Turn& turn);
std::string own_version_of(const Turn& turn);

struct Example {
  Home home;
  std::vector<Turn> turns;
};

// Whether turn `i` starts at the same moment as the next: a Stop hook or a
// reminder beside a Stop hook or a reminder (a mistyped word asks for
// nothing to overlap). Where a reminder overlaps, the model allows every
// serial order and also each turn reading the home as the group found it
// (the last whole sentinel written wins), since how the two interleave is
// the tool's own affair. A turn whose own version only the tool knows
// starts alone: no other turn's reading could follow it.
bool starts_with_next(const std::vector<Turn>& turns, std::size_t i);

// The turns in groups started at the same moment, as index ranges.
std::vector<std::vector<std::size_t>> turn_groups(const std::vector<Turn>& turns);

}  // namespace model
