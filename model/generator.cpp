#include "model/generator.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/changelog_texts.h"
#include "toolkit/code_points.h"

namespace model {

namespace {

// One SplitMix64 step: the state moves on by a fixed odd constant and the result is mixed from a
// copy, so the output never feeds back into the state. Relies on unsigned 64-bit wrap-around.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Random choices over a state it owns. Pass it by reference: a copy would replay the numbers its
// source gives next.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  // Gives 0 to n - 1 by remainder. For n of 0 it returns 0 without touching the state; that is no
  // valid index, so both pick overloads need a non-empty list.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : splitmix(state_) % n; }
  // below(100) gives 0 to 99, so 75 hits on 0 to 74 and 0 never hits. A number is consumed either
  // way.
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
  std::string pick(std::initializer_list<const char*> items) { return *(items.begin() + below(items.size())); }
  template <class T>
  void shuffle(std::vector<T>& items) {
    // Fisher-Yates from the back: slot i - 1 trades with one of the slots 0 to i - 1, possibly
    // itself. Four items take three draws; none or one take no draw. The result of std::shuffle
    // may differ between libraries.
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
  }

 private:
  std::uint64_t state_;
};

constexpr const char* kSession = "test-session";

// --- Versions ---------------------------------------------------------------

std::string own_version(Draw& d) {
  if (d.chance(75)) return "1.10.10";
  return d.pick({"1.10.11", "2.0.0", "1.11.0-rc.1", "1.10.10+build.7", "1.10.11-alpha.2"});
}

// The drawn length counts the whole version: for core 1.10.9 and length 200, the seven characters
// "1.10.9-" are followed by 193 letters.
std::string long_prerelease(Draw& d, const std::string& core) {
  const std::size_t length = d.pick(std::vector<std::size_t>{200, 300, 4000, 65000, 65600});
  std::string v = core + "-";
  while (v.size() < length) v += "a";
  return v;
}

// A version beside `own`: below, equal, above, its pre-release, with build metadata.
std::string version_near(Draw& d, const std::string& own) {
  // Cuts a suffix, so 1.11.0-rc.1 gives 1.11.0 and the suffixes added below do not stack. Without
  // one, find_first_of returns npos and substr keeps the whole text.
  const std::string core = own.substr(0, own.find_first_of("-+"));
  // Ten equal chances, with 8 and 9 falling to the default. Cases 0, 1 and 3 follow own; the
  // others ignore it and may lie on either side: 1.11.0 is above 1.10.10 but below 2.0.0.
  switch (d.below(10)) {
    case 0: return own;
    case 1: return core + d.pick({"-rc.1", "-alpha", "-0", "-rc.1.2"});
    case 2: return d.pick({"1.10.9+build.5", "1.10.5+sha.0abc", "1.9.0+7"});
    case 3: return core + "+build.5";
    case 4: return d.pick({"1.10.11", "1.11.0", "9.0.0", "1.10.10-rc.1+b.2"});
    case 5: return d.pick({"1.10.7", "1.10.6", "1.10.8"});
    case 6: return long_prerelease(d, "1.10.9");
    case 7: return "1.10.5";
    default: return "1.10.9";
  }
}

// --- JSON texts -------------------------------------------------------------

JsonText::Member member(std::string key, std::string value) { return {std::move(key), std::move(value)}; }

// The oddities a JSON file of the home may carry; each one only sometimes.
void spoil(Draw& d, JsonText& text, const std::string& key, unsigned percent) {
  if (!d.chance(percent)) return;
  switch (d.below(5)) {
    case 0: {  // the member repeated, its first value an object or an array
      // Inserting at the first match puts the odd value ahead of the real one. When the key is
      // absent, find_if gives end() and the odd value becomes the sole member of that name.
      auto at = std::find_if(text.members.begin(), text.members.end(), [&](const auto& m) { return m.key == key; });
      text.members.insert(at, member(key, d.pick({"{\"x\":1}", "[]", "[\"a\"]"})));
      break;
    }
    case 1:
      text.members.insert(text.members.begin() + d.below(text.members.size() + 1), member("", "/* note */"));
      break;
    case 2:
      // Not white space, so a strict reader rejects the text while a lenient one still finds the
      // object before it.
      text.after = d.pick({" trailing", "\n{}", "x", "]"});
      break;
    case 3:
      text.pretty = true;
      break;
    default:
      text.after = d.pick({"\n", " \n"});  // white space: still one JSON text
      break;
  }
}

std::string other_member_value(Draw& d) {
  // Two of these values hold a nested session_id, which is not the top level's.
  return d.pick({"{\"session_id\":\"another\",\"n\":[1,{\"b\":null}]}", "[1,2,{\"session_id\":\"x\"}]", "null", "true",
                 "\"text\"", "-3.5e2", "{}", "{\"a\":{\"b\":{\"c\":[]}}}"});
}

void add_unknown_members(Draw& d, JsonText& text, unsigned percent, std::size_t before_last = 0) {
  // Each hit halves the percentage in whole numbers: 25, 12, 6, 3, 1, 0. A chance of 0 never hits,
  // so the loop ends, after at most five members from 25 and four from 10.
  while (d.chance(percent)) {
    const std::size_t room = text.members.size() - std::min(before_last, text.members.size());
    text.members.insert(text.members.begin() + d.below(room + 1),
                        member(d.pick({"meta", "extra", "x-origin", "tags", "ünï"}), other_member_value(d)));
    percent /= 2;
  }
}

// --- The sentinel -----------------------------------------------------------

std::optional<JsonText> sentinel(Draw& d, const std::string& own) {
  if (d.chance(10)) return std::nullopt;
  JsonText text;
  if (d.chance(10)) {
    text.raw = d.pick({"", "not-json-at-all-just-garbage", "{\"version\":\"1.10.9\"", "{\"version\":1}",
                       "{\"version\":\"$(echo pwned)\"}", "{\"version\":\"v1.10.9\"}", "{\"version\":\"1.10\"}",
                       "{}", "[\"1.10.9\"]", "{\"version\":\"1.10.9\"}{\"version\":\"1.10.10\"}"});
    // Leaves before the steps below, because bytes() returns raw alone and members or trailing
    // text set here would not show.
    return text;
  }
  text.members.push_back(member("version", json_string(version_near(d, own))));
  add_unknown_members(d, text, 10);
  spoil(d, text, "version", 10);
  return text;
}

// A sentinel's version beside another member's nested `version`, or a
// version text that is none but looks like one.
void odd_version(Draw& d, JsonText& text, const std::string& own) {
  const auto at = std::find_if(text.members.begin(), text.members.end(), [](const auto& m) { return m.key == "version"; });
  if (text.raw || at == text.members.end()) return;
  if (d.chance(12)) {
    const std::string nested = d.pick({own.c_str(), "9.9.9", "0.1.0"});
    text.members.insert(at, member(d.pick({"meta", "previous", "history"}), "{\"version\":" + json_string(nested) + "}"));
  } else if (d.chance(8)) {
    at->value = json_string(d.pick({"v1.10.9", "1.10", "V1.10.5", "1.10.9.1", "01.10.9"}));
  }
}

// The text as it stands, a byte-order mark before it.
JsonText with_bom(const JsonText& text) {
  JsonText out;
  out.raw = "\xEF\xBB\xBF" + text.bytes();
  return out;
}

// The sentinel's texts a home may hold beyond the usual: its version
// repeated or of another JSON type, white space and JSON escapes around it,
// a byte-order mark, bytes that are not UTF-8, a version near the longest
// a sentinel holds (255 bytes, and our own tool's 64 KiB file), a file
// larger than any sentinel needs.
void sentinel_text_classes(Draw& d, JsonText& text, const std::string& own) {
  if (text.raw || !d.chance(28)) return;
  const auto at = std::find_if(text.members.begin(), text.members.end(), [](const auto& m) { return m.key == "version"; });
  const std::string version = at != text.members.end() ? at->value : json_string("1.10.9");
  switch (d.below(8)) {
    case 0:  // two string versions: a reader may take either or refuse both
      text.members.insert(text.members.begin(), member("version", json_string(d.pick({own.c_str(), "1.10.5", "2.0.0"}))));
      break;
    case 1:
      if (at != text.members.end()) at->value = d.pick({"1", "10.9", "null", "true", "[\"1.10.9\"]", "{\"v\":\"1.10.9\"}"});
      break;
    case 2:
      if (at != text.members.end()) at->value = d.pick({" ", "\n\t", "\r\n  "}) + version + d.pick({" ", "\n", ""});
      break;
    case 3:  // the same version, an escape decoding to one of its characters
      if (at != text.members.end()) at->value = d.pick({"\"1.10.\\u0039\"", "\"\\u0031.10.9\"", "\"1\\u002e10\\u002e5\""});
      break;
    case 4:
      text = with_bom(text);
      break;
    case 5:
      text.members.push_back(member("note", d.pick({"\"\xff\xfe\"", "\"caf\xe9\"", "\"\xc3\""})));
      break;
    case 6: {
      const std::size_t length = d.pick(std::vector<std::size_t>{254, 255, 256, 65521, 65522, 65523});
      std::string v = "1.10.9-";
      while (v.size() < length) v += "b";
      if (at != text.members.end()) at->value = json_string(v);
      break;
    }
    default:  // a large file: a member of the host's own of 80 KiB
      text.members.push_back(member("history", json_string(std::string(80 * 1024, 'h'))));
      break;
  }
}

// --- Changelogs -------------------------------------------------------------

std::string entries(const std::vector<std::string>& versions, const std::string& date = "2026-05-01") {
  std::string out = "# Changelog\n";
  for (const std::string& v : versions) out += "\n## [" + v + "] - " + date + "\n\n- Entry for " + v + ".\n";
  return out;
}

std::optional<std::string> changelog(Draw& d) {
  // Twelve equal cases: two give no changelog, 8 to 11 give the plain six-entry one, and the rest
  // one variant each.
  switch (d.below(12)) {
    case 0: case 1: return std::nullopt;
    case 2: return std::string(fixtures::kOneEntryChangelog);
    case 3: {
      std::string text(fixtures::kSixEntryChangelog);
      for (int i = 400; i > 0; --i) text += "\n## [1.9." + std::to_string(i) + "] - 2025-01-01\n\n- Older.\n";
      return text;
    }
    case 4: {
      std::string text(fixtures::kSixEntryChangelog), crlf;
      for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      return crlf;
    }
    // Five headings but four versions, so counting one is not counting the other.
    case 5: return entries({"1.10.10", "1.10.9", "1.10.9", "1.10.8", "1.10.7"});
    case 6: return entries({"1.10.10", "1.10.8", "1.10.5"}, "someday");
    // Near misses of the "## [version]" heading that entries writes: a third #, no brackets, a v,
    // no space.
    case 7: return std::string("# Changelog\n\n### 1.10.10\n\n## 1.10.9 - 2026-05-15\n\n## [v1.10.8]\n\n#[1.10.7]\n");
    default: return std::string(fixtures::kSixEntryChangelog);
  }
}

// Changelogs beyond the usual: a heading for the release not yet out, a
// malformed heading, a release listed twice apart, a thousand repeated
// headings within the range a block counts.
std::string changelog_text_class(Draw& d) {
  const std::string six(fixtures::kSixEntryChangelog);
  const std::size_t second = six.find("\n## [1.10.9]") + 1;
  switch (d.below(4)) {
    case 0:
      return d.chance(50) ? "# Changelog\n\n## [Unreleased]\n\n- Not out yet.\n" + six.substr(six.find("\n## ") + 1)
                          : entries({"1.10.10"}, "Unreleased") + six.substr(second - 1);
    case 1: {
      std::string text = six;
      const std::string malformed = d.pick({"## [1.10.9 - 2026-05-15", "## 1.10.9]", "##[1.10.9] - 2026-05-15",
                                            "## [1.10.9] 2026-05-15", "## [] - 2026-05-15", "## [1.10.9] - 2026-13-45"});
      return text.replace(second, std::string("## [1.10.9] - 2026-05-15").size(), malformed);
    }
    case 2:
      return six + "\n## [1.10.9] - 2026-05-15\n\n- Listed again.\n";
    default: {
      std::string text = six.substr(0, second);
      for (int i = 0; i < 1000; ++i) text += "## [1.10.10] - 2026-05-16\n\n- Again.\n\n";
      return text + six.substr(second);
    }
  }
}

// --- Perches ----------------------------------------------------------------

JsonText descriptor(Draw& d, const std::string& id, const std::string& mode, const std::string& session,
                    const Owners& owners) {
  // One value fills both pid and parent_pid, so they are live or dead together.
  const std::uint64_t pid = d.chance(6) ? owners.dead : owners.live;
  JsonText text;
  text.members = {member("vesk_id", json_string(id)),
                  member("started", "\"2026-05-17 00:00:00 PDT\""),
                  member("pid", std::to_string(pid)),
                  member("parent_pid", std::to_string(pid)),
                  member("mode", json_string(mode)),
                  member("session_id", json_string(session)),
                  member("state", json_string(mode == "listen" ? "listener" : mode)),
                  member("project_history", "[]")};
  if (d.chance(15)) {
    // An object of the host's own right before session_id, naming another session inside.
    const auto at = std::find_if(text.members.begin(), text.members.end(), [](const auto& m) { return m.key == "session_id"; });
    text.members.insert(at, member(d.pick({"meta", "handoff", "parent"}),
                                   "{\"session_id\":\"another-session\",\"depth\":{\"n\":1}}"));
  }
  add_unknown_members(d, text, 25);
  if (d.chance(10)) d.shuffle(text.members);
  if (d.chance(8)) text.members.erase(text.members.begin() + 1);  // no "started"
  // Runs after the shuffle, so that a repeated session_id stays ahead of the real one.
  spoil(d, text, "session_id", 10);
  return text;
}

std::string perch_name(Draw& d, std::vector<Perch>& perches) {
  // Redraws until the name is free. generate adds at most four perches against twelve names, and
  // sibling ids end in -psyche, so a free name remains; with all twelve taken this would never
  // end.
  for (;;) {
    std::string name = d.pick({"test-vesk", "a-peer", "b-peer", "m-peer", "test-live", "zz-last", "perch with space",
                               "ünï-perch", "-dash", "test-vesk-2", "0", "Z-upper"});
    if (std::none_of(perches.begin(), perches.end(), [&](const Perch& p) { return p.id == name; })) return name;
  }
}

void add_perch(Draw& d, Home& home, const std::string& mode, const std::string& session, const Owners& owners) {
  Perch perch;
  perch.id = perch_name(d, home.perches);
  perch.ready = !d.chance(5);
  perch.read_only = d.chance(5);
  if (!d.chance(4)) perch.descriptor = descriptor(d, perch.id, mode, session, owners);
  const bool psyche = mode == "live" && d.chance(60);
  // Copied first, since the move below leaves perch.id unspecified.
  const std::string id = perch.id;
  home.perches.push_back(std::move(perch));
  if (psyche) {
    Perch sibling;
    sibling.id = id + "-psyche";
    // The sibling's session, such as test-session-psyche, equals none that the payloads are given.
    sibling.descriptor = descriptor(d, sibling.id, "psyche", session + "-psyche", owners);
    home.perches.push_back(std::move(sibling));
  }
}

// A descriptor's texts beyond the usual: bytes that are not UTF-8, a
// byte-order mark, members of other types, a pid beyond 64 bits, a file
// larger than a host writes.
void descriptor_text_classes(Draw& d, JsonText& text) {
  if (text.raw || !d.chance(9)) return;
  const auto set = [&](const char* key, std::string value) {
    for (JsonText::Member& m : text.members) {
      if (m.key == key) m.value = value;
    }
  };
  switch (d.below(5)) {
    case 0:
      text.members.push_back(member("note", d.pick({"\"\xff\"", "\"caf\xe9\""})));
      break;
    case 1:
      text = with_bom(text);
      break;
    case 2: {
      const std::string key = d.pick({"session_id", "mode", "pid", "vesk_id", "state"});
      set(key.c_str(), d.pick({"42", "null", "[\"test-session\"]", "{\"id\":\"test-session\"}", "\"12\"", "true"}));
      break;
    }
    case 3:
      set("pid", d.pick({"18446744073709551616", "99999999999999999999999", "-1", "1.5", "0"}));
      break;
    default:
      text.members.push_back(member("project_notes", json_string(std::string(d.pick(std::vector<std::size_t>{70, 200}) * 1024, 'n'))));
      break;
  }
}

// Perches beside the drawn ones: one whose name extends another's (a
// tool must not take it for that one's psyche sibling, nor the other way
// round), a psyche perch of the session itself, a marker of an echo
// commune already there.
void perch_set_classes(Draw& d, Home& home, const Owners& owners) {
  const std::string base = home.perches[d.below(home.perches.size())].id;
  if (d.chance(22)) {
    Perch longer;
    longer.id = base + d.pick({"-x", "-second", "-psychx", "-psyche-2", "x", "-psych"});
    const bool taken = std::any_of(home.perches.begin(), home.perches.end(), [&](const Perch& p) { return p.id == longer.id; });
    if (!taken) {
      longer.descriptor = descriptor(d, longer.id, d.chance(30) ? "live" : "listen",
                                     d.chance(30) ? std::string(kSession) : "another-session", owners);
      home.perches.push_back(std::move(longer));
    }
  }
  if (d.chance(6)) {
    Perch psyche;
    psyche.id = base + "-psyche";
    const bool taken = std::any_of(home.perches.begin(), home.perches.end(), [&](const Perch& p) { return p.id == psyche.id; });
    if (!taken) {
      psyche.descriptor = descriptor(d, psyche.id, "psyche", kSession, owners);
      home.perches.push_back(std::move(psyche));
    }
  }
  for (Perch& p : home.perches) p.marker = d.chance(4);
}

// A spool as an instance of the session leaves it before the first turn:
// earlier blocks of the tool (of an older upgrade, or of the very one a
// turn may deliver, queued before its sentinel could be rewritten), rows of
// other senders, one of them forwarding the tool's block, in any order.
std::vector<std::string> earlier_rows(Draw& d) {
  std::vector<std::string> pool = {std::string(kToolSender) + " 1.10.8 1.10.9", std::string(kToolSender) + " 1.10.9 1.10.10",
                                   "user", "init-signoff", "peer-7", "peer-7 1.10.9 1.10.10"};
  d.shuffle(pool);
  pool.resize(1 + d.below(pool.size()));
  return pool;
}

std::string other_session(Draw& d) {
  // Several are near misses of kSession, which a match by prefix or without regard to case would
  // confuse with it.
  return d.pick({"another-session", "test-session-2", "test-sessio", "TEST-SESSION", "test-session ", "s"});
}

// --- Payloads and turns -----------------------------------------------------

JsonText payload(Draw& d, const std::string& session) {
  JsonText text;
  if (d.chance(4)) {
    text.raw = d.pick({"", "not json", "[]", "{\"session_id\":", "null"});
    return text;
  }
  if (!d.chance(8)) text.members.push_back(member("session_id", json_string(session)));
  if (d.chance(45)) {
    text.members.push_back(member("stop_hook_active", d.chance(10) ? d.pick({"\"true\"", "1", "null"})
                                                                   : (d.chance(40) ? "true" : "false")));
  }
  for (const char* key : {"transcript_path", "cwd", "hook_event_name"}) {
    // The std::string makes this compare text; two const char pointers would compare addresses.
    if (d.chance(30)) text.members.push_back(member(key, json_string(key == std::string("cwd") ? "/home/user/project" : "Stop")));
  }
  if (d.chance(10)) {
    text.members.insert(text.members.begin(),
                        member("context", "{\"session_id\":\"another-session\",\"stop_hook_active\":true}"));
  }
  if (d.chance(50)) d.shuffle(text.members);
  spoil(d, text, "session_id", 6);
  return text;
}

Turn turn(Draw& d, const std::string& own) {
  Turn t;
  t.own_version = own;
  // One draw splits the kinds: 0 to 9 a reminder, 10 to 12 a mistyped word, 13 to 99 the default
  // hook_idle.
  const unsigned kind = static_cast<unsigned>(d.below(100));
  if (kind < 10) {
    t.command = Command::version_remind;
    t.argument = d.chance(30) ? d.pick({"not-a-version", "01.2.3", "v1.2.3", "1.2", "", "1.2.3\n", "1.2.3-"})
                              : version_near(d, own);
    return t;
  }
  if (kind < 13) {
    t.command = Command::mistyped;
    // Words no tool would take for an alias of its two commands: a tool may
    // well accept "hook_idle" or fold case, which the contract leaves open.
    t.word = d.pick({"frobnicate", "hook-idel", "--no-such-option", "remind-version", "hookidle"});
    return t;
  }
  t.payload = payload(d, d.chance(85) ? std::string(kSession) : other_session(d));
  t.echo_commune = d.chance(5);
  t.with_next = d.chance(8);
  return t;
}

// --- Sessions and the turn's other inputs -------------------------------------

// `text` as a JSON string with every character a \u escape (a surrogate
// pair beyond the BMP): the same string for any reader that decodes.
std::string escaped_string(const std::string& text) {
  std::string out = "\"";
  toolkit::for_each_code_point(text, [&](int c, std::string_view) {
    const auto unit = [&](unsigned u) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    };
    if (c > 0xffff) {
      unit(0xd800 + ((static_cast<unsigned>(c) - 0x10000) >> 10));
      unit(0xdc00 + ((static_cast<unsigned>(c) - 0x10000) & 0x3ff));
    } else {
      unit(static_cast<unsigned>(c < 0 ? 0xfffd : c));
    }
  });
  return out + "\"";
}

// Replaces the value of every `key` member equal to `from` with `to`.
void replace_value(JsonText& text, const char* key, const std::string& from, const std::string& to) {
  for (JsonText::Member& m : text.members) {
    if (m.key == key && m.value == from) m.value = to;
  }
}

// A session id with JSON escapes or characters beyond ASCII, written in one
// form in the payloads and in the same or another in its perches'
// descriptors: equal strings, as a reader that decodes them sees them.
void odd_session(Draw& d, Example& example) {
  if (!d.chance(6)) return;
  const std::string text = d.pick({"tést-séssion", "セッション-7", "sess\"ion", "back\\slash", "tab\there",
                                   "emoji-😀", "ü", "a/b"});
  const auto form = [&](const std::string& s) { return d.chance(50) ? json_string(s) : escaped_string(s); };
  const std::string in_payload = form(text), in_descriptor = form(text), psyche = form(text + "-psyche");
  for (Turn& t : example.turns) replace_value(t.payload, "session_id", json_string(kSession), in_payload);
  for (Perch& p : example.home.perches) {
    if (!p.descriptor) continue;
    replace_value(*p.descriptor, "session_id", json_string(kSession), in_descriptor);
    replace_value(*p.descriptor, "session_id", json_string(std::string(kSession) + "-psyche"), psyche);
  }
}

// The product's variables the host removes, set; the host's own left out
// or no version.
Variable odd_variable(Draw& d) {
  switch (d.below(6)) {
    case 0: return {"VESK_ECHO_COMMUNE", d.pick({"0", "", "yes", "true"})};
    case 1: return {"VESK_SESSION_ID", d.pick({kSession, "vesk-child-session"})};
    case 2: return {"VESK_HANDOFF_CHILD", "1"};
    case 3: return {"VESK_SKIP_RESUME", "1"};
    case 4: return {"TAV_TRAMPOLINE_GUARD", std::nullopt};
    default:
      if (d.chance(40)) return {"TAV_OVERRIDE_PKG_VERSION", std::nullopt};
      return {"TAV_OVERRIDE_PKG_VERSION", d.pick({"not-a-version", "", "1.10", "v1.10.10"})};
  }
}

void odd_streams(Draw& d, Turn& t) {
  if (t.command == Command::hook_idle && d.chance(1) && d.chance(16)) {
    t.input = StreamEnd::held_open;  // the tool decides how long to wait: rare, since ours waits seconds
    return;
  }
  if (!d.chance(4)) return;
  switch (d.below(5)) {
    case 0: t.input = StreamEnd::closed; break;
    case 1: t.output = StreamEnd::closed; break;
    case 2: t.output = StreamEnd::reader_gone; break;
    case 3: t.errors = StreamEnd::closed; break;
    default: t.errors = StreamEnd::reader_gone; break;
  }
}

void odd_payload(Draw& d, Turn& t) {
  t.bom = d.chance(3);
  t.not_utf8 = d.chance(3);
  if (d.chance(1) || (d.chance(1) && d.chance(50))) {
    // Near and past our limit of 1 MiB, and one below the size any tool must read.
    t.payload_size = d.pick(std::vector<std::size_t>{60 * 1024, 1024 * 1024 - 1, 1024 * 1024, 1024 * 1024 + 1,
                                                     3 * 1024 * 1024});
  }
}

void turn_inputs(Draw& d, Example& example) {
  for (Turn& t : example.turns) {
    if (t.command == Command::hook_idle) {
      if (d.chance(8)) t.variables.push_back(odd_variable(d));
      odd_payload(d, t);
    }
    if (t.command == Command::version_remind) t.with_next = d.chance(12);
    odd_streams(d, t);
  }
  // A reminder into a home not made yet.
  Turn& first = example.turns.front();
  if (!example.home.made && first.command == Command::hook_idle && d.chance(40)) {
    first = Turn{};
    first.command = Command::version_remind;
    first.argument = d.pick({"1.10.9", "1.10.10", "2.0.0"});
  }
}

}  // namespace

std::uint64_t example_seed(std::uint64_t seed, std::uint64_t index) {
  if (index == 0) return seed;
  // Multiplying by an odd number is one-to-one modulo 2^64, as are the xor and the mixing, so no
  // two indexes above 0 share a seed within a run.
  std::uint64_t state = seed ^ (index * 0xd1b54a32d192ed03ULL);
  return splitmix(state);
}

Example generate(std::uint64_t seed, const Owners& owners) {
  Draw d(seed);
  Example example;
  std::string own = own_version(d);
  Home& home = example.home;
  home.made = !d.chance(4);
  if (home.made) {
    home.sentinel = sentinel(d, own);
    home.changelog = changelog(d);
    if (d.chance(85)) add_perch(d, home, d.chance(35) ? "live" : "listen", kSession, owners);
    for (std::uint64_t n = d.below(4); n > 0; --n) add_perch(d, home, d.chance(30) ? "live" : "listen", other_session(d), owners);
    if (d.chance(8)) {
      home.leftovers.push_back(d.pick({".last-seen-version.json.tmp", "last-seen-version.json.tmp.1234",
                                       ".last-seen-version.lock", "last-seen-version.json~"}));
    }
  }
  const std::uint64_t turns = 1 + d.below(4);
  for (std::uint64_t i = 0; i < turns; ++i) {
    if (i > 0 && d.chance(15)) own = own_version(d);
    example.turns.push_back(turn(d, own));
    example.turns.back().origin = i;
  }
  // Drawn apart, so that the examples above stay what they were.
  Draw apart(seed ^ 0x2545f4914f6cdd1dULL);
  for (Turn& t : example.turns) t.no_home = apart.chance(3);
  for (Perch& p : home.perches) p.linked = p.descriptor && apart.chance(6);
  Draw fresh(seed ^ 0x9e3779b97f4a7c15ULL);
  for (Turn& t : example.turns) t.fresh_home = t.no_home && fresh.chance(50);
  Draw places(seed ^ 0x632be59bd9b4e019ULL);
  home.plugin_root_apart = home.made && places.chance(40);
  home.user_home_apart = home.made && places.chance(35);
  if (home.sentinel) odd_version(places, *home.sentinel, example.turns.front().own_version);
  // The home-side classes, from a stream of their own, so that the draws
  // above stay what they were.
  Draw classes(seed ^ 0x8cb92ba72f3d8dd7ULL);
  if (home.sentinel) sentinel_text_classes(classes, *home.sentinel, example.turns.front().own_version);
  if (home.made && classes.chance(14)) home.changelog = changelog_text_class(classes);
  for (Perch& p : home.perches) {
    if (p.descriptor) descriptor_text_classes(classes, *p.descriptor);
  }
  if (home.sentinel && classes.chance(12)) {
    home.sentinel_kind = static_cast<FileKind>(1 + classes.below(4));  // link, directory, FIFO, unreadable
  }
  if (home.made && classes.chance(3)) {
    home.veskery_file = true;
    home.perches.clear();
  }
  if (!home.perches.empty()) perch_set_classes(classes, home, owners);
  if (home.made && classes.chance(15)) home.path = static_cast<HomePath>(1 + classes.below(5));
  for (Perch& p : home.perches) {
    if (p.descriptor && !p.linked && classes.chance(4)) {
      p.descriptor_kind = classes.chance(50) ? FileKind::directory : FileKind::unreadable;
    } else if (classes.chance(2)) {
      p.plain_file = true;
    }
  }
  // veskery or a perch a link to its real directory, in the home or out of it.
  Draw links(seed ^ 0x1d8e4e27c47d124fULL);
  const auto link_place = [&] { return links.chance(50) ? LinkTo::in_home : LinkTo::out_of_home; };
  if (home.made && !home.perches.empty() && links.chance(7)) home.veskery_link = link_place();
  for (Perch& p : home.perches) {
    if (!p.plain_file && links.chance(4)) p.directory_link = link_place();
  }
  // The home itself named with a space or not in ASCII, TAV_HOME naming it
  // as it is: drawn apart, so that the draws above stay what they were.
  Draw named(seed ^ 0x4f1bbcdcbfa53e0bULL);
  if (home.made && home.path == HomePath::as_is && named.chance(6)) {
    home.path = named.chance(50) ? HomePath::named_with_space : HomePath::named_not_ascii;
  }
  // Spools there before the first turn, drawn apart as well: most in the
  // first perch, the session's where there is one, since every spool costs
  // each turn's snapshots a read.
  Draw spools(seed ^ 0x7a3d1f0c9e5b2a61ULL);
  for (std::size_t i = 0; i < home.perches.size(); ++i) {
    if (!home.perches[i].plain_file && spools.chance(i == 0 ? 7 : 2)) home.perches[i].spool = earlier_rows(spools);
  }
  // The turn-side classes, from a stream of their own as well.
  Draw inputs(seed ^ 0x3c79ac492ba7b653ULL);
  odd_session(inputs, example);
  turn_inputs(inputs, example);
  return example;
}

}  // namespace model
