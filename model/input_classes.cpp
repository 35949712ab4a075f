/*
 * Sorts examples into named classes of input and counts how many examples fall in each. A class is
 * a name with a yes-or-no test on the example's data; the table holds the rows written out here,
 * followed by rows derived from the field tables of homes, perches and turns. For each example one
 * ClassFacts is built and handed to every test, so that tests needing the strictly read sentinel
 * share a single reading. The counters run parallel to the table, by index, so the table's order
 * is also the order of the names and of the printed report.
 */
#include "model/input_classes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/contract.h"
#include "model/example_fields.h"
#include "model/json_reading.h"
#include "model/semver.h"
#include "toolkit/code_points.h"

namespace model {

// Reads the sentinel on the first call and keeps the result. The outer optional says whether the
// reading was done, the inner one whether it gave an object, so a text that cannot be read is not
// tried again. The example must not change while its facts are in use.
const std::optional<TopObject>& ClassFacts::sentinel_object() const {
  if (!sentinel_) {
    // A home not made counts as having no sentinel, even when the data holds one.
    const JsonText* s = example.home.made && example.home.sentinel ? &*example.home.sentinel : nullptr;
    sentinel_.emplace(s ? read_strict(s->bytes()) : std::nullopt);
  }
  return *sentinel_;
}

// Gives the decoded text, so lengths measured on it are those of the version and not of its JSON
// form. No object, no member from only() or a value that is no string all give none.
std::optional<std::string> ClassFacts::sentinel_version() const {
  const std::optional<TopObject>& object = sentinel_object();
  const TopMember* version = object ? object->only("version") : nullptr;
  if (version == nullptr || version->kind != ValueKind::string) return std::nullopt;
  return version->text;
}

// The sign places the sentinel against the first turn's own_version: negative is below, positive
// above, and 0 equal in precedence. Two texts may differ at 0, as 1.2.0+a and 1.2.0+b do, since
// SemVer leaves build metadata out of precedence; the classes for equal and for build metadata
// apart then compare the texts.
std::optional<int> ClassFacts::sentinel_rank() const {
  const std::optional<std::string> text = sentinel_version();
  if (!text || example.turns.empty()) return std::nullopt;
  const std::optional<Version> recorded = parse_version(*text);
  const std::optional<Version> own = parse_version(example.turns.front().own_version);
  // Without two valid versions there is no rank, and none of the classes that compare the sentinel
  // with the own version holds.
  if (!recorded || !own) return std::nullopt;
  return precedence(*recorded, *own);
}

// A row carries one test or the other. The second is called unchecked, so a row without a test on
// the facts must have one on the example.
bool InputClass::holds(const ClassFacts& facts) const {
  return of_facts != nullptr ? of_facts(facts) : of_example(facts.example);
}

namespace {

// --- Reading the data back --------------------------------------------------

template <class Pred>
bool any_perch(const Example& e, Pred pred) {
  // Goes by the perches in the data alone and does not ask whether the home is made; a test that
  // cares must ask for itself.
  return std::any_of(e.home.perches.begin(), e.home.perches.end(), pred);
}

template <class Pred>
bool any_turn(const Example& e, Pred pred) {
  return std::any_of(e.turns.begin(), e.turns.end(), pred);
}

template <class Pred>
bool any_descriptor(const Example& e, Pred pred) {
  // Perches without a descriptor are passed over, so `pred` can count on having one.
  return any_perch(e, [&](const Perch& p) { return p.descriptor && pred(*p.descriptor); });
}

bool hook(const Turn& t) { return t.command == Command::hook_idle; }

template <class Pred>
bool any_spool_row(const Example& e, Pred pred) {
  return any_perch(e, [&](const Perch& p) {
    // Rows are stored as text and split anew for each test; `pred` sees the sender and the block,
    // if the row has one.
    return std::any_of(p.spool.begin(), p.spool.end(), [&](const std::string& row) { return pred(spool_row(row)); });
  });
}

// Counts repeats, which value_of hides by stopping at the first. It looks at the members even when
// `raw` replaces them in the written text.
std::size_t members_named(const JsonText& text, std::string_view key) {
  return static_cast<std::size_t>(
      std::count_if(text.members.begin(), text.members.end(), [&](const JsonText::Member& m) { return m.key == key; }));
}

bool has_comment(const JsonText& text) {
  // A raw text is written in place of the members, so a comment among them would never reach the
  // file.
  return !text.raw && std::any_of(text.members.begin(), text.members.end(), [](const auto& m) { return m.key.empty(); });
}

// True for an empty text as well. That is why white_space_after asks separately for a text that is
// not empty, while text_after needs no such check.
bool only_white_space(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

bool text_after(const JsonText& text) { return !text.raw && !only_white_space(text.after); }
bool white_space_after(const JsonText& text) { return !text.raw && !text.after.empty() && only_white_space(text.after); }

// A member other than `key` whose value holds a `key` member of its own.
bool nested(const JsonText& text, std::string_view key) {
  // A search of the value's text, not a parse: for the key version, a member "meta" with the value
  // {"version":"1.0.0"} counts. The quotes keep a longer name such as "version_old" from matching.
  const std::string quoted = "\"" + std::string(key) + "\"";
  return std::any_of(text.members.begin(), text.members.end(), [&](const JsonText::Member& m) {
    return !m.key.empty() && m.key != key && m.value.find(quoted) != std::string::npos;
  });
}

bool other_members(const JsonText& text, const std::vector<std::string_view>& known) {
  return std::any_of(text.members.begin(), text.members.end(), [&](const JsonText::Member& m) {
    // Comments have an empty key and are no members of the object, so they do not count as unknown
    // ones.
    return !m.key.empty() && std::find(known.begin(), known.end(), m.key) == known.end();
  });
}

// The same condition as in ClassFacts::sentinel_object, for tests that look at how the text is
// written and not at what it reads to. The pointer leads into the example.
const JsonText* sentinel(const Example& e) { return e.home.made && e.home.sentinel ? &*e.home.sentinel : nullptr; }

// The sessions the hook turns name in their payloads, as raw JSON values.
std::set<std::string> turn_sessions(const Example& e) {
  std::set<std::string> out;
  for (const Turn& t : e.turns) {
    // Values go in as written, quotes and escapes included, so two spellings of one session are
    // two entries. Turns that are no hooks add nothing, whatever payload they carry.
    if (const std::string* s = hook(t) ? t.payload.value_of("session_id") : nullptr) out.insert(*s);
  }
  return out;
}

bool of_a_turn_session(const Example& e, const Perch& p) {
  const std::string* s = p.descriptor ? p.descriptor->value_of("session_id") : nullptr;
  return s != nullptr && turn_sessions(e).count(*s) > 0;
}

// The string a JSON string literal holds, if it is one.
std::optional<std::string> string_of(const std::string& literal) {
  // The strict reader takes a whole object, so the literal is wrapped as the value of a member and
  // read back from it. A number, null or broken literal gives none.
  const std::optional<TopObject> object = read_strict("{\"s\":" + literal + "}");
  const TopMember* member = object ? object->only("s") : nullptr;
  if (member == nullptr || member->kind != ValueKind::string) return std::nullopt;
  return member->text;
}

// A payload's session_id, as written and as decoded, that some perch's
// descriptor also names (in whatever form) and `pred` holds for, in the
// payload's form or the descriptor's.
template <class Pred>
bool any_session_of_a_perch(const Example& e, Pred pred) {
  return any_turn(e, [&](const Turn& t) {
    const std::string* value = hook(t) ? t.payload.value_of("session_id") : nullptr;
    const std::optional<std::string> text = value ? string_of(*value) : std::nullopt;
    // Needed for the comparison below: two values that are no strings would both decode to none
    // and so compare equal.
    if (!text) return false;
    return any_perch(e, [&](const Perch& p) {
      const std::string* named = p.descriptor ? p.descriptor->value_of("session_id") : nullptr;
      return named != nullptr && string_of(*named) == text && (pred(*value, *text) || pred(*named, *text));
    });
  });
}

// A turn that sets `name` to a value, or removes it.
auto sets(const char* name) {
  // The name is captured as a pointer, so it must outlive the test; the table passes string
  // literals.
  return [name](const Turn& t) {
    const auto v = variable(t, name);
    // The outer optional says that the turn names the variable, the inner one that it gives a
    // value. An empty value still counts as set.
    return v && v->has_value();
  };
}
auto removes(const char* name) {
  return [name](const Turn& t) {
    const auto v = variable(t, name);
    // A variable the turn does not name at all is not removed: the host's value, if any, stays.
    return v && !v->has_value();
  };
}

// Our vesk's payload limit (vesk/payload.h), which the model does not hold
// a tool to: past it, ours reads no payload.
constexpr std::size_t kOurPayloadLimit = 1024 * 1024;

bool mode_is(const Perch& p, std::string_view mode) {
  const std::string* m = p.descriptor ? p.descriptor->value_of("mode") : nullptr;
  // Compared with the plain JSON literal, so a mode spelled with escapes is not recognised.
  return m != nullptr && *m == "\"" + std::string(mode) + "\"";
}

// Owners of no Linux process: above 2^22, the largest pid_max.
bool owner_gone(const JsonText& d) {
  const std::optional<TopObject> object = read_strict(d.bytes());
  const TopMember* pid = object ? object->only("pid") : nullptr;
  // The bound is 4194304, and a pid must lie above it to count. A descriptor that does not read
  // strictly, or whose pid is negative, fractional or a string, is not in this class.
  return pid != nullptr && pid->kind == ValueKind::unsigned_number && pid->number > (1u << 22);
}

// Serves twice: its order is what out_of_layout_order measures against, and its names are those
// descriptor_other_members takes as known. A name added here changes both classes.
const std::vector<std::string_view> kLayout = {"vesk_id", "started", "pid", "parent_pid",
                                               "mode", "session_id", "state", "project_history"};

// Walks the members and remembers the place of the last known one. For vesk_id, pid, started the
// places are 0, 2, 1, and the step from 2 back to 1 tells. Missing members only widen a step, and
// a repeat directly after itself keeps the place, so neither counts.
bool out_of_layout_order(const JsonText& d) {
  std::size_t at = 0;
  for (const JsonText::Member& m : d.members) {
    const auto place = std::find(kLayout.begin(), kLayout.end(), m.key);
    // Comments and members outside the layout have no place and do not disturb the order.
    if (place == kLayout.end()) continue;
    const auto index = static_cast<std::size_t>(place - kLayout.begin());
    if (index < at) return true;
    at = index;
  }
  return false;
}

// --- Changelog headings -----------------------------------------------------

std::vector<std::string> heading_lines(const std::string& text) {
  // Collects the lines that begin with #, except a title beginning "# Changelog". Deeper headings
  // are included, so they weigh in the heading counts and can be malformed ones.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends with the text; `start` then lands past the end and stops
    // the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Dropped so that a heading reads the same in a file with CRLF line ends, where it would
    // otherwise spoil the length check of the date.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '#' && line.rfind("# Changelog", 0) != 0) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// heading_release and dated cut the line at the marks tested here, so callers must ask this first.
bool well_formed_heading(const std::string& line) { return line.rfind("## [", 0) == 0 && line.find("] - ") != std::string::npos; }

// The release a well-formed heading names.
std::string heading_release(const std::string& line) { return line.substr(4, line.find(']') - 4); }

bool dated(const std::string& line) {
  // Everything after the mark is taken, so a word behind the date makes the heading undated.
  const std::string date = line.substr(line.find("] - ") + 4);
  // Checks the shape only: ten characters, digits or hyphens, with hyphens at places 4 and 7. A
  // month 13 passes.
  return date.size() == 10 && date[4] == '-' && date[7] == '-' &&
         std::all_of(date.begin(), date.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

template <class Pred>
bool any_heading(const Example& e, Pred pred) {
  // No changelog means no heading, so a class asking for a malformed one does not hold for a
  // missing file.
  if (!e.home.made || !e.home.changelog) return false;
  const std::vector<std::string> lines = heading_lines(*e.home.changelog);
  return std::any_of(lines.begin(), lines.end(), pred);
}

std::size_t heading_count(const Example& e) {
  return e.home.made && e.home.changelog ? heading_lines(*e.home.changelog).size() : 0;
}

bool release_repeated(const Example& e) {
  if (!e.home.made || !e.home.changelog) return false;
  std::set<std::string> seen;
  for (const std::string& line : heading_lines(*e.home.changelog)) {
    // insert reports false for a release already seen. The form is tested first, because only a
    // well-formed line has a release to cut out.
    if (well_formed_heading(line) && !seen.insert(heading_release(line)).second) return true;
  }
  return false;
}

// A release whose heading comes again after another release's.
bool release_twice_apart(const Example& e) {
  // Releases in the order A, B, A count, but A, A, B do not, though release_repeated holds for
  // both.
  if (!e.home.made || !e.home.changelog) return false;
  std::vector<std::string> releases;
  for (const std::string& line : heading_lines(*e.home.changelog)) {
    if (!well_formed_heading(line)) continue;
    const std::string release = heading_release(line);
    // The list keeps file order because the last release matters: a repeat of it is adjacent,
    // while a match further back has another release between.
    if (!releases.empty() && releases.back() != release &&
        std::find(releases.begin(), releases.end(), release) != releases.end()) {
      return true;
    }
    releases.push_back(release);
  }
  return false;
}

std::size_t most_repeated_heading(const Example& e) {
  if (!e.home.made || !e.home.changelog) return 0;
  std::map<std::string, std::size_t> counts;
  std::size_t most = 0;
  // Counts whole lines, malformed ones included, so two headings of one release with different
  // dates are kept apart.
  for (const std::string& line : heading_lines(*e.home.changelog)) most = std::max(most, ++counts[line]);
  return most;
}

bool valid_utf8(std::string_view bytes) {
  bool valid = true;
  // A negative code point marks bytes that are no UTF-8. The walk goes on to the end, so one bad
  // sequence must keep `valid` false through the good ones after it; an empty text is valid.
  toolkit::for_each_code_point(bytes, [&](std::int32_t c, std::string_view) { valid = valid && c >= 0; });
  return valid;
}

// The descriptor's members a host writes, of a type a host never writes them in.
bool member_of_another_type(const JsonText& d) {
  // Types are known only from a strict reading; a descriptor that cannot be read belongs to the
  // classes for its form instead.
  const std::optional<TopObject> object = read_strict(d.bytes());
  if (!object) return false;
  return std::any_of(object->members.begin(), object->members.end(), [](const TopMember& m) {
    // A key in neither group is accepted with any type. Negative and fractional numbers still pass
    // as numbers here; pid_out_of_range is the test that finds them.
    const bool number = m.key == "pid" || m.key == "parent_pid";
    const bool text = m.key == "vesk_id" || m.key == "session_id" || m.key == "mode" || m.key == "state";
    return (number && m.kind != ValueKind::unsigned_number && m.kind != ValueKind::other_number) ||
           (text && m.kind != ValueKind::string);
  });
}

// A pid no 64 bits hold, negative, fractional or 0.
bool pid_out_of_range(const JsonText& d) {
  // Works on the digits as written, so a number too long for any integer type can still be judged.
  const std::string* pid = d.raw ? nullptr : d.value_of("pid");
  // A pid that is a string, null or another non-number is a matter of type, not of range.
  if (pid == nullptr || pid->empty() || !(std::isdigit(static_cast<unsigned char>(pid->front())) || pid->front() == '-')) {
    return false;
  }
  if (*pid == "0" || pid->front() == '-' || pid->find('.') != std::string::npos) return true;
  // The largest 64-bit value has 20 digits, and for equal lengths the order of the texts is the
  // order of the numbers: 18446744073709551616 is out, 18446744073709551615 is in.
  return pid->size() > 20 || (pid->size() == 20 && *pid > "18446744073709551615");
}

bool odd_name(const Perch& p) {
  // The id must not be empty, since its first character is read. Bytes are compared as unsigned
  // because plain char may be signed, and then no byte would reach 0x80.
  return p.id.find(' ') != std::string::npos || p.id.front() == '-' ||
         std::any_of(p.id.begin(), p.id.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// --- Classes named by a member ------------------------------------------------

// An example holds a member's class when the member is away from plain in
// its home (a home made), in one of its perches or in one of its turns.
template <std::size_t I>
bool home_member_away(const Example& e) {
  // Unlike the perch and turn versions below, this one asks for a home made first, since members
  // of a home that does not exist have no effect.
  return e.home.made && std::get<I>(kHomeFields).away(e.home);
}
template <std::size_t I>
bool perch_member_away(const Example& e) {
  // The lambda captures nothing: the index is a template argument, so each member gets a test
  // function of its own.
  return any_perch(e, [](const Perch& p) { return std::get<I>(kPerchFields).away(p); });
}
template <std::size_t I>
bool turn_member_away(const Example& e) {
  return any_turn(e, [](const Turn& t) { return std::get<I>(kTurnFields).away(t); });
}

// Appends one row per entry, in the table's order. The index travels as a type, since std::get
// needs it at compile time, and `holds` turns it into the address of the matching test.
template <class Table, class Holds, std::size_t... I>
void add_member_classes(std::vector<InputClass>& out, const Table& table, Holds holds, std::index_sequence<I...>) {
  const auto add = [&](std::string_view name, bool (*test)(const Example&)) {
    // A member without a class name gets no row; leaving the name empty is how a field stays out
    // of the classes.
    if (!name.empty()) out.push_back({name, test});
  };
  (add(std::get<I>(table).options.input_class, holds(std::integral_constant<std::size_t, I>{})), ...);
}

// The table's rows, then a row for each member whose row names its class.
std::vector<InputClass> with_member_classes(std::vector<InputClass> rows) {
  // The decay removes const from the table's type before its size is taken. The sequences follow
  // the tables, so a field added there with a class name gets its row without a change here.
  constexpr auto home = std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(kHomeFields)>>>{};
  constexpr auto perch = std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(kPerchFields)>>>{};
  constexpr auto turn = std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(kTurnFields)>>>{};
  // Each lambda only picks a function by index and returns a plain pointer, the form in which a
  // row stores its test. Home, perch and turn rows follow the written ones in that order.
  add_member_classes(rows, kHomeFields, []<std::size_t I>(std::integral_constant<std::size_t, I>) { return &home_member_away<I>; }, home);
  add_member_classes(rows, kPerchFields, []<std::size_t I>(std::integral_constant<std::size_t, I>) { return &perch_member_away<I>; }, perch);
  add_member_classes(rows, kTurnFields, []<std::size_t I>(std::integral_constant<std::size_t, I>) { return &turn_member_away<I>; }, turn);
  return rows;
}

// --- The table --------------------------------------------------------------

const std::vector<InputClass> kClasses = with_member_classes({
    // The home and the places around it.
    {"home_not_made", [](const Example& e) { return !e.home.made; }},
    {"plugin_root_apart", [](const Example& e) { return e.home.made && e.home.plugin_root_apart; }},
    {"tav_home_trailing_slash", [](const Example& e) { return e.home.made && e.home.path == HomePath::trailing_slash; }},
    {"tav_home_a_link", [](const Example& e) { return e.home.made && e.home.path == HomePath::link; }},
    {"tav_home_with_space", [](const Example& e) { return e.home.made && e.home.path == HomePath::link_with_space; }},
    {"tav_home_not_ascii", [](const Example& e) { return e.home.made && e.home.path == HomePath::link_not_ascii; }},
    {"home_named_with_space", [](const Example& e) { return e.home.made && e.home.path == HomePath::named_with_space; }},
    {"home_named_not_ascii", [](const Example& e) { return e.home.made && e.home.path == HomePath::named_not_ascii; }},
    {"tav_home_relative", [](const Example& e) { return e.home.made && e.home.path == HomePath::relative; }},
    // The sentinel.
    {"no_sentinel", [](const Example& e) { return e.home.made && !e.home.sentinel; }},
    {"sentinel_raw_text", [](const Example& e) { return sentinel(e) && sentinel(e)->raw.has_value(); }},
    {"sentinel_other_members", [](const Example& e) { return sentinel(e) && other_members(*sentinel(e), {"version"}); }},
    {"sentinel_repeated_version", [](const Example& e) { return sentinel(e) && members_named(*sentinel(e), "version") > 1; }},
    {"sentinel_nested_version", [](const Example& e) { return sentinel(e) && nested(*sentinel(e), "version"); }},
    {"sentinel_comment", [](const Example& e) { return sentinel(e) && has_comment(*sentinel(e)); }},
    {"sentinel_text_after", [](const Example& e) { return sentinel(e) && text_after(*sentinel(e)); }},
    {"sentinel_white_space_after", [](const Example& e) { return sentinel(e) && white_space_after(*sentinel(e)); }},
    {"sentinel_pretty", [](const Example& e) { return sentinel(e) && !sentinel(e)->raw && sentinel(e)->pretty; }},
    {"sentinel_not_a_version",
     [](const ClassFacts& f) {
       const auto v = f.sentinel_version();
       // A missing version or one of another type gives no text and so stays out: this class is
       // for strings that do not parse.
       return v && !parse_version(*v);
     }},
    {"sentinel_long_version",
     [](const ClassFacts& f) {
       const auto v = f.sentinel_version();
       // Has no upper end, so versions in the longer classes below are counted here too.
       return v && v->size() >= 200;
     }},
    {"sentinel_version_of_another_type",
     [](const ClassFacts& f) {
       const std::optional<TopObject>& object = f.sentinel_object();
       // Looks at every version member and not just a single one, so a repeated version with one
       // number among its strings counts.
       const auto versions = object ? object->all("version") : std::vector<const TopMember*>{};
       return std::any_of(versions.begin(), versions.end(), [](const TopMember* m) { return m->kind != ValueKind::string; });
     }},
    {"sentinel_white_space_around_version",
     [](const Example& e) {
       const std::string* v = sentinel(e) ? sentinel(e)->value_of("version") : nullptr;
       // Tests the raw value, where white space outside the quotes is still visible. The check for
       // an empty value comes before its last character is taken.
       return v != nullptr && !v->empty() && (only_white_space(v->substr(0, 1)) || only_white_space(v->substr(v->size() - 1)));
     }},
    {"sentinel_escaped_version",
     [](const Example& e) {
       const std::string* v = sentinel(e) ? sentinel(e)->value_of("version") : nullptr;
       // Needs the raw value: once decoded, an escaped version looks like any other.
       return v != nullptr && v->find('\\') != std::string::npos;
     }},
    {"sentinel_bom", [](const Example& e) { return sentinel(e) && has_bom(sentinel(e)->bytes()); }},
    {"sentinel_not_utf8", [](const Example& e) { return sentinel(e) && !valid_utf8(sentinel(e)->bytes()); }},
    {"sentinel_version_near_255",
     [](const ClassFacts& f) {
       const auto v = f.sentinel_version();
       // Three lengths are in: the constant itself and one to either side of it.
       return v && v->size() >= kLongVersion - 1 && v->size() <= kLongVersion + 1;
     }},
    {"sentinel_version_near_64k",
     [](const ClassFacts& f) {
       const auto v = f.sentinel_version();
       // Both ends count, so five lengths are in, measured on the decoded version and not on the
       // file.
       return v && v->size() >= 65520 && v->size() <= 65524;
     }},
    {"sentinel_large_file", [](const Example& e) { return sentinel(e) && sentinel(e)->bytes().size() > kLargeFile; }},
    {"sentinel_a_link", [](const Example& e) { return sentinel(e) && e.home.sentinel_kind == FileKind::link; }},
    {"sentinel_a_directory", [](const Example& e) { return sentinel(e) && e.home.sentinel_kind == FileKind::directory; }},
    {"sentinel_a_fifo", [](const Example& e) { return sentinel(e) && e.home.sentinel_kind == FileKind::fifo; }},
    {"sentinel_unreadable", [](const Example& e) { return sentinel(e) && e.home.sentinel_kind == FileKind::unreadable; }},
    {"sentinel_below_own", [](const ClassFacts& f) { return f.sentinel_rank() && *f.sentinel_rank() < 0; }},
    {"sentinel_above_own", [](const ClassFacts& f) { return f.sentinel_rank() && *f.sentinel_rank() > 0; }},
    {"sentinel_equal_to_own",
     [](const ClassFacts& f) { return f.sentinel_rank() == 0 && *f.sentinel_version() == f.example.turns.front().own_version; }},
    {"sentinel_build_metadata_apart",
     [](const ClassFacts& f) { return f.sentinel_rank() == 0 && *f.sentinel_version() != f.example.turns.front().own_version; }},
    // The changelog.
    {"no_changelog", [](const Example& e) { return e.home.made && !e.home.changelog; }},
    {"changelog_crlf",
     [](const Example& e) { return e.home.made && e.home.changelog && e.home.changelog->find("\r\n") != std::string::npos; }},
    {"changelog_hundreds_of_headings", [](const Example& e) { return heading_count(e) >= 200; }},
    {"changelog_release_repeated", release_repeated},
    {"changelog_unreleased_heading",
     [](const Example& e) {
       // The first letter is left out so that both Unreleased and unreleased match.
       return any_heading(e, [](const std::string& l) { return l.find("nreleased") != std::string::npos; });
     }},
    {"changelog_release_twice_apart", release_twice_apart},
    {"changelog_thousand_repeated_headings", [](const Example& e) { return most_repeated_heading(e) >= 1000; }},
    {"changelog_undated_heading",
     [](const Example& e) { return any_heading(e, [](const std::string& l) { return well_formed_heading(l) && !dated(l); }); }},
    {"changelog_malformed_heading",
     [](const Example& e) { return any_heading(e, [](const std::string& l) { return !well_formed_heading(l); }); }},
    // Perches and their descriptors.
    {"no_perches", [](const Example& e) { return e.home.made && e.home.perches.empty(); }},
    {"perch_of_the_session", [](const Example& e) { return any_perch(e, [&](const Perch& p) { return of_a_turn_session(e, p); }); }},
    {"live_perch_of_the_session",
     [](const Example& e) { return any_perch(e, [&](const Perch& p) { return of_a_turn_session(e, p) && mode_is(p, "live"); }); }},
    {"perch_of_another_session",
     [](const Example& e) {
       // The perch must name some session: one without a session_id belongs neither here nor to
       // perch_of_the_session.
       return any_perch(e, [&](const Perch& p) { return p.descriptor && p.descriptor->value_of("session_id") && !of_a_turn_session(e, p); });
     }},
    {"psyche_perch", [](const Example& e) { return any_perch(e, [](const Perch& p) { return mode_is(p, "psyche"); }); }},
    {"perch_name_extends_another",
     [](const Example& e) {
       return any_perch(e, [&](const Perch& p) {
         // The longer length is required so that a perch does not match itself: "ab" and "ab-2"
         // count, "ab" alone does not.
         return any_perch(e, [&](const Perch& q) { return q.id.size() > p.id.size() && q.id.starts_with(p.id); });
       });
     }},
    {"psyche_perch_of_the_session",
     [](const Example& e) { return any_perch(e, [&](const Perch& p) { return of_a_turn_session(e, p) && mode_is(p, "psyche"); }); }},
    {"veskery_a_link_in_the_home", [](const Example& e) { return e.home.made && e.home.veskery_link == LinkTo::in_home; }},
    {"veskery_a_link_out_of_the_home",
     [](const Example& e) { return e.home.made && e.home.veskery_link == LinkTo::out_of_home; }},
    {"perch_a_link_in_the_home",
     [](const Example& e) { return any_perch(e, [](const Perch& p) { return !p.plain_file && p.directory_link == LinkTo::in_home; }); }},
    {"perch_a_link_out_of_the_home",
     [](const Example& e) { return any_perch(e, [](const Perch& p) { return !p.plain_file && p.directory_link == LinkTo::out_of_home; }); }},
    {"descriptor_a_directory",
     [](const Example& e) { return any_perch(e, [](const Perch& p) { return p.descriptor && p.descriptor_kind == FileKind::directory; }); }},
    {"descriptor_unreadable",
     [](const Example& e) { return any_perch(e, [](const Perch& p) { return p.descriptor && p.descriptor_kind == FileKind::unreadable; }); }},
    {"perch_odd_name", [](const Example& e) { return any_perch(e, odd_name); }},
    {"perch_without_descriptor", [](const Example& e) { return any_perch(e, [](const Perch& p) { return !p.descriptor; }); }},
    {"descriptor_a_link", [](const Example& e) { return any_perch(e, [](const Perch& p) { return p.descriptor && p.linked; }); }},
    {"descriptor_owner_gone", [](const Example& e) { return any_descriptor(e, owner_gone); }},
    {"descriptor_without_started",
     [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return !d.raw && members_named(d, "started") == 0; }); }},
    {"descriptor_nested_session", [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return nested(d, "session_id"); }); }},
    {"descriptor_other_members", [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return other_members(d, kLayout); }); }},
    {"descriptor_reordered", [](const Example& e) { return any_descriptor(e, out_of_layout_order); }},
    {"descriptor_repeated_session",
     [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return members_named(d, "session_id") > 1; }); }},
    {"descriptor_not_utf8", [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return !valid_utf8(d.bytes()); }); }},
    {"descriptor_bom", [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return has_bom(d.bytes()); }); }},
    {"descriptor_member_of_another_type", [](const Example& e) { return any_descriptor(e, member_of_another_type); }},
    {"descriptor_pid_out_of_range", [](const Example& e) { return any_descriptor(e, pid_out_of_range); }},
    {"descriptor_large_file",
     [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return d.bytes().size() > kLargeFile; }); }},
    {"descriptor_comment", [](const Example& e) { return any_descriptor(e, has_comment); }},
    {"descriptor_text_after", [](const Example& e) { return any_descriptor(e, text_after); }},
    {"descriptor_pretty", [](const Example& e) { return any_descriptor(e, [](const JsonText& d) { return !d.raw && d.pretty; }); }},
    // A spool there before the first turn (spool_before_first_turn, its member's class).
    {"spool_earlier_block_of_the_tool", [](const Example& e) { return any_spool_row(e, [](const SpoolRow& r) {
         // A row of the tool without versions does not count, since only a row with both carries
         // the tool's block.
         return r.from == kToolSender && r.block; }); }},
    {"spool_rows_of_other_senders",
     [](const Example& e) { return any_spool_row(e, [](const SpoolRow& r) { return r.from != kToolSender; }); }},
    {"spool_block_of_another_sender", [](const Example& e) { return any_spool_row(e, [](const SpoolRow& r) {
         // A narrower case of spool_rows_of_other_senders, so such a row adds to both.
         return r.from != kToolSender && r.block; }); }},
    // The turns.
    {"version_remind", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.command == Command::version_remind; }); }},
    {"version_remind_not_a_version",
     [](const Example& e) {
       // The argument matters only for a reminder; other commands may hold any text there.
       return any_turn(e, [](const Turn& t) { return t.command == Command::version_remind && !parse_version(t.argument); });
     }},
    {"mistyped_command", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.command == Command::mistyped; }); }},
    {"payload_raw_text", [](const Example& e) { return any_turn(e, [](const Turn& t) { return hook(t) && t.payload.raw; }); }},
    {"payload_without_session",
     [](const Example& e) {
       // A raw payload is left to payload_raw_text, because its members say nothing about the
       // bytes sent.
       return any_turn(e, [](const Turn& t) { return hook(t) && !t.payload.raw && !t.payload.value_of("session_id"); });
     }},
    {"payload_stop_hook_active",
     [](const Example& e) {
       // Asks only that the member is there; a value of false counts as well.
       return any_turn(e, [](const Turn& t) { return hook(t) && t.payload.value_of("stop_hook_active"); });
     }},
    {"payload_nested_session",
     [](const Example& e) { return any_turn(e, [](const Turn& t) { return hook(t) && nested(t.payload, "session_id"); }); }},
    {"payload_spoiled",
     [](const Example& e) {
       return any_turn(e, [](const Turn& t) {
         // One class for all the ways a payload's form departs from the plain one. Unlike for the
         // sentinel, white space after the object is enough.
         return hook(t) && (has_comment(t.payload) || !t.payload.after.empty() || t.payload.pretty ||
                            members_named(t.payload, "session_id") > 1);
       });
     }},
    {"hooks_at_once",
     [](const Example& e) {
       for (std::size_t i = 0; i < e.turns.size(); ++i) {
         // Asks starts_with_next and not the with_next flag, so the class holds only where
         // turn_groups really joins two turns.
         if (starts_with_next(e.turns, i)) return true;
       }
       return false;
     }},
    {"no_home_for_a_turn", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.no_home && !t.fresh_home; }); }},
    {"fresh_default_home", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.no_home && t.fresh_home; }); }},
    {"own_version_changes",
     [](const Example& e) {
       // The first turn is compared with itself and never differs, so a single turn cannot hold
       // this. Versions set through the variables are not looked at.
       return any_turn(e, [&](const Turn& t) { return t.own_version != e.turns.front().own_version; });
     }},
    {"own_version_prerelease_or_build",
     [](const Example& e) {
       // In SemVer a hyphen opens the pre-release part and a plus the build metadata.
       return any_turn(e, [](const Turn& t) { return t.own_version.find_first_of("-+") != std::string::npos; });
     }},
    // The turn's other inputs.
    {"session_id_escaped",
     [](const Example& e) { return any_session_of_a_perch(e, [](const std::string& value, const std::string& text) {
         return value != json_string(text); }); }},
    {"session_id_beyond_ascii",
     [](const Example& e) { return any_session_of_a_perch(e, [](const std::string&, const std::string& text) {
         return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }); }); }},
    {"echo_commune_other_value",
     [](const Example& e) { return any_turn(e, [](const Turn& t) {
         const auto v = variable(t, "VESK_ECHO_COMMUNE");
         // Three steps: the turn names the variable, gives it a value, and the value is not 1. A
         // removed variable does not count, an empty value does.
         return v && *v && **v != "1"; }); }},
    {"vesk_session_id_set", [](const Example& e) { return any_turn(e, sets("VESK_SESSION_ID")); }},
    {"vesk_handoff_child_set", [](const Example& e) { return any_turn(e, sets("VESK_HANDOFF_CHILD")); }},
    {"vesk_skip_resume_set", [](const Example& e) { return any_turn(e, sets("VESK_SKIP_RESUME")); }},
    {"trampoline_guard_absent", [](const Example& e) { return any_turn(e, removes("TAV_TRAMPOLINE_GUARD")); }},
    {"override_version_unset", [](const Example& e) { return any_turn(e, removes("TAV_OVERRIDE_PKG_VERSION")); }},
    {"override_version_invalid",
     [](const Example& e) { return any_turn(e, [](const Turn& t) {
         const auto v = variable(t, "TAV_OVERRIDE_PKG_VERSION");
         // A removed variable is the case of override_version_unset and is kept out by the middle
         // check.
         return v && *v && !parse_version(**v); }); }},
    {"payload_huge_within_our_limit",
     [](const Example& e) { return any_turn(e, [](const Turn& t) {
         // The upper end is included: 1048576 bytes fall here and 1048577 in the next class. Only
         // padding asked for through payload_size is seen, not a payload long by itself.
         return hook(t) && t.payload_size >= kLongPayload - 4096 && t.payload_size <= kOurPayloadLimit; }); }},
    {"payload_past_our_limit",
     [](const Example& e) { return any_turn(e, [](const Turn& t) { return hook(t) && t.payload_size > kOurPayloadLimit; }); }},
    {"payload_not_utf8", [](const Example& e) { return any_turn(e, [](const Turn& t) { return hook(t) && t.not_utf8; }); }},
    {"payload_bom", [](const Example& e) { return any_turn(e, [](const Turn& t) { return hook(t) && t.bom; }); }},
    {"stdin_held_open", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.input == StreamEnd::held_open; }); }},
    {"stdin_closed", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.input == StreamEnd::closed; }); }},
    {"stdout_closed", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.output == StreamEnd::closed; }); }},
    {"stdout_reader_gone",
     [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.output == StreamEnd::reader_gone; }); }},
    {"stderr_closed", [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.errors == StreamEnd::closed; }); }},
    {"stderr_reader_gone",
     [](const Example& e) { return any_turn(e, [](const Turn& t) { return t.errors == StreamEnd::reader_gone; }); }},
    {"version_remind_into_home_not_made",
     [](const Example& e) {
       // Only the first turn is sure to find the home still missing, as a turn before may have
       // made it. The example must have a turn when its home is not made.
       const bool first = !e.home.made && e.turns.front().command == Command::version_remind;
       return first || any_turn(e, [](const Turn& t) {
         // The other way to the same state: the turn has its own fresh HOME, so its place in the
         // sequence does not matter.
         return t.command == Command::version_remind && t.no_home && t.fresh_home; });
     }},
    {"version_remind_at_once_with_a_hook",
     [](const Example& e) {
       for (std::size_t i = 0; i < e.turns.size(); ++i) {
         // The order matters: starts_with_next proves that a next turn exists before it is read.
         // It also admits no mistyped command, so two different commands are one hook and one
         // reminder.
         if (starts_with_next(e.turns, i) && e.turns[i].command != e.turns[i + 1].command) return true;
       }
       return false;
     }},
});

}  // namespace

// The table is built once and never changes, so the reference stays valid and positions in it are
// stable.
const std::vector<InputClass>& input_classes() { return kClasses; }

std::vector<std::string_view> classes_of(const Example& example) {
  std::vector<std::string_view> out;
  // Made once outside the loop, so the sentinel is read at most once for all the classes.
  const ClassFacts facts(example);
  for (const InputClass& c : kClasses) {
    // An example can be in many classes or in none; names come out in the table's order.
    if (c.holds(facts)) out.push_back(c.name);
  }
  return out;
}

// One counter per row, matched by position alone. A default-constructed count is ready for use,
// with every class at 0.
ClassCounts::ClassCounts() : counts_(kClasses.size(), 0) {}

void ClassCounts::add(const Example& example) {
  const ClassFacts facts(example);
  // Adds one per class at most, however many perches or turns of the example show it: the counts
  // are of examples.
  for (std::size_t i = 0; i < kClasses.size(); ++i) counts_[i] += kClasses[i].holds(facts) ? 1 : 0;
}

std::size_t ClassCounts::count(std::string_view name) const {
  for (std::size_t i = 0; i < kClasses.size(); ++i) {
    if (kClasses[i].name == name) return counts_[i];
  }
  // A name the table does not have gives 0, the same as a class that was never drawn.
  return 0;
}

// Fills lines up to `width` and breaks between items only, so an item longer than the width stands
// on a line of its own and runs over.
std::string ClassCounts::text(std::size_t width) const {
  std::string out, line = "input classes drawn:";
  for (std::size_t i = 0; i < kClasses.size(); ++i) {
    const std::string item = std::string(kClasses[i].name) + " " + std::to_string(counts_[i]);
    const std::string separator = i + 1 < kClasses.size() ? "," : "";
    // The heading has 20 characters: with "home_not_made 3" (15), a space and a comma it makes 37,
    // so at a width of 36 the item moves to the next line.
    if (line.size() + 1 + item.size() + separator.size() > width) {
      out += line + "\n";
      // One space here and one before the item indent a continued line by two.
      line = " ";
    }
    line += " " + item + separator;
  }
  // The line being filled is not yet in `out`, so it is added here, whatever its length.
  return out + line + "\n";
}

}  // namespace model
