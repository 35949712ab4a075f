/*
 * Turns a failing example into a plainer one by trying changed copies and keeping those that still
 * fail the same way. shrink asks simplifications for the candidates of the current example, and
 * four helpers append them to one list: turns first, then session ids, perches and the rest of the
 * home. Each candidate is a complete copy, so the example it came from stays intact. Acceptance
 * alone counts as progress, so a move that changed nothing, or a pair that undid each other, would
 * use up the attempts; several conditions below rule that out.
 */
#include "model/shrink.h"

#include <algorithm>
#include <string>

#include "fixtures/changelog_texts.h"
#include "model/example_fields.h"
#include "model/json_reading.h"

namespace model {

namespace {

// The members every perch descriptor of the fixtures has; a descriptor
// shrinks by what it has beyond them.
bool fixture_member(const std::string& key) {
  for (const char* k : {"vesk_id", "started", "pid", "parent_pid", "mode", "session_id", "state", "project_history"}) {
    if (key == k) return true;
  }
  return false;
}

// The simplifications of one JSON text: drop a member, make it compact, drop what follows it.
std::vector<JsonText> simpler_texts(const JsonText& text, bool keep_fixture_members = false) {
  std::vector<JsonText> out;
  if (text.raw) return out;
  for (std::size_t i = 0; i < text.members.size(); ++i) {
    // A fixture member is held back only while its key occurs once. With two "pid" members either
    // copy may be dropped, and the one left then stays.
    if (keep_fixture_members && fixture_member(text.members[i].key) &&
        std::count_if(text.members.begin(), text.members.end(),
                      [&](const JsonText::Member& m) { return m.key == text.members[i].key; }) == 1) {
      continue;
    }
    JsonText fewer = text;
    fewer.members.erase(fewer.members.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(std::move(fewer));
  }
  if (text.pretty) {
    JsonText compact = text;
    compact.pretty = false;
    out.push_back(std::move(compact));
  }
  if (!text.after.empty()) {
    JsonText bare = text;
    bare.after.clear();
    out.push_back(std::move(bare));
  }
  return out;
}

// Renames a perch, in its descriptor too.
Perch renamed(const Perch& perch, const std::string& id) {
  Perch out = perch;
  out.id = id;
  if (out.descriptor) {
    for (JsonText::Member& m : out.descriptor->members) {
      // Only a vesk_id that matched the old name follows the rename. One that already disagreed
      // with its perch keeps its value, so a failure that depends on the disagreement is not lost.
      if (m.key == "vesk_id" && m.value == json_string(perch.id)) m.value = json_string(id);
    }
  }
  return out;
}

// The descriptor as a host writes it, with the perch's session and mode
// and a live owner: what a failure that does not need the oddities of its
// descriptor shrinks to.
JsonText host_layout(const Perch& perch, const Owners& owners) {
  // The perch must have a descriptor; the caller checks that. Member values are JSON literals,
  // quotes included, which is why the modes are compared with their quotes.
  const JsonText& d = *perch.descriptor;
  const std::string* session = d.value_of("session_id");
  const std::string* mode = d.value_of("mode");
  // A missing or unknown mode becomes "listen", whose state is "listener"; "live" and "psyche"
  // serve as their own state.
  const std::string mode_value = mode != nullptr && (*mode == "\"live\"" || *mode == "\"psyche\"") ? *mode : "\"listen\"";
  const std::string state = mode_value == "\"listen\"" ? "\"listener\"" : mode_value;
  const std::string pid = std::to_string(owners.live);
  JsonText host;
  host.members = {{"vesk_id", json_string(perch.id)}, {"started", "\"2026-05-17 00:00:00 PDT\""},
                  {"pid", pid}, {"parent_pid", pid}, {"mode", mode_value},
                  {"session_id", session != nullptr ? *session : "\"test-session\""}, {"state", state},
                  {"project_history", "[]"}};
  return host;
}

void perch_simplifications(const Example& e, const Owners& owners, std::vector<Example>& out) {
  const auto& perches = e.home.perches;
  for (std::size_t i = 0; i < perches.size(); ++i) {
    Example fewer = e;
    fewer.home.perches.erase(fewer.home.perches.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(std::move(fewer));
  }
  for (std::size_t i = 0; i < perches.size(); ++i) {
    for (const char first : {'p', 'a'}) {
      // Perch 0 is offered p and a, perch 2 r and c; from perch 8 on the letters repeat, and the
      // check for taken names keeps ids distinct. Only ids longer than one character are renamed,
      // so a perch cannot swing between its two letters.
      const std::string short_name(1, static_cast<char>(first + i % 8));
      const bool taken = std::any_of(perches.begin(), perches.end(), [&](const Perch& p) { return p.id == short_name; });
      if (perches[i].id.size() > 1 && !taken) {
        Example shorter = e;
        shorter.home.perches[i] = renamed(perches[i], short_name);
        out.push_back(std::move(shorter));
      }
    }
    for_each_plainer(kPerchFields, perches[i], [&](auto&& change) {
      Example plainer = e;
      change(plainer.home.perches[i]);
      out.push_back(std::move(plainer));
    });
    // A spool with a row fewer (setting it back to plain drops them all).
    for (std::size_t row = 0; perches[i].spool.size() > 1 && row < perches[i].spool.size(); ++row) {
      Example fewer = e;
      auto& rows = fewer.home.perches[i].spool;
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
      out.push_back(std::move(fewer));
    }
    // A live owner of 0 means there is no process id to write, so this move is left out.
    if (perches[i].descriptor && owners.live != 0) {
      JsonText host = host_layout(perches[i], owners);
      // A descriptor already in this layout must not be offered again: it would fail the same way,
      // be kept, and start the search over with nothing changed.
      if (host.bytes() != perches[i].descriptor->bytes()) {
        Example plainer = e;
        plainer.home.perches[i].descriptor = std::move(host);
        out.push_back(std::move(plainer));
      }
    }
    if (perches[i].descriptor) {
      for (JsonText& simpler : simpler_texts(*perches[i].descriptor, true)) {
        Example plainer = e;
        plainer.home.perches[i].descriptor = std::move(simpler);
        out.push_back(std::move(plainer));
      }
    }
  }
}

void turn_simplifications(const Example& e, std::vector<Example>& out) {
  for (std::size_t i = 0; i < e.turns.size(); ++i) {
    Example fewer = e;
    fewer.turns.erase(fewer.turns.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(std::move(fewer));
  }
  for (std::size_t i = 0; i < e.turns.size(); ++i) {
    const Turn& t = e.turns[i];
    const auto changed = [&](auto&& change) {
      Example plainer = e;
      change(plainer.turns[i]);
      out.push_back(std::move(plainer));
    };
    for_each_plainer(kTurnFields, t, changed);
    // Unlike a descriptor, a payload has no protected members, so it can shrink until none is
    // left.
    for (JsonText& simpler : simpler_texts(t.payload)) {
      changed([&](Turn& x) { x.payload = simpler; });
    }
  }
}

// The string a JSON string literal holds, if it is one.
std::optional<std::string> string_of(const std::string& literal) {
  const std::optional<TopObject> object = read_strict("{\"s\":" + literal + "}");
  const TopMember* member = object ? object->only("s") : nullptr;
  if (member == nullptr || member->kind != ValueKind::string) return std::nullopt;
  return member->text;
}

// Every session_id member, in the payloads and the descriptors, whose
// string is `from` (or `from` with "-psyche", a psyche sibling's) written
// as `to` holds it.
Example with_session(Example e, const std::string& from, const std::string& to) {
  const auto rewrite = [&](JsonText& text) {
    for (JsonText::Member& m : text.members) {
      if (m.key != "session_id") continue;
      // Read once before either rewrite, so both comparisons see the old string. With s becoming
      // test-session, s-psyche becomes test-session-psyche. Payloads and descriptors change
      // together, which keeps a turn matched to its perch.
      const std::optional<std::string> now = string_of(m.value);
      if (now == from) m.value = json_string(to);
      if (now == from + "-psyche") m.value = json_string(to + "-psyche");
    }
  };
  for (Turn& t : e.turns) rewrite(t.payload);
  for (Perch& p : e.home.perches) {
    if (p.descriptor) rewrite(*p.descriptor);
  }
  return e;
}

// Whether the payloads or descriptors of two versions of one example differ.
bool example_differs(const Example& a, const Example& b) {
  // Both examples must have the same number of turns and perches, since b is indexed by the sizes
  // of a. with_session keeps this by changing only member values.
  for (std::size_t i = 0; i < a.turns.size(); ++i) {
    if (a.turns[i].payload.bytes() != b.turns[i].payload.bytes()) return true;
  }
  for (std::size_t i = 0; i < a.home.perches.size(); ++i) {
    const auto& x = a.home.perches[i].descriptor;
    const auto& y = b.home.perches[i].descriptor;
    if (x && y && x->bytes() != y->bytes()) return true;
  }
  return false;
}

// A session id written with escapes, or beyond ASCII: written plainly,
// then as the fixtures' own.
void session_simplifications(const Example& e, std::vector<Example>& out) {
  std::vector<std::string> odd;
  for (const Turn& t : e.turns) {
    for (const JsonText::Member& m : t.payload.members) {
      if (m.key != "session_id") continue;
      const std::optional<std::string> text = string_of(m.value);
      if (!text || *text == "test-session" || std::find(odd.begin(), odd.end(), *text) != odd.end()) continue;
      // Plain means spelled just as json_string spells it and made of the bytes 0x21 to 0x7e, so a
      // space also counts as odd. Bytes of 0x80 and above fail whether char is signed or not.
      const bool plain = m.value == json_string(*text) &&
                         std::all_of(text->begin(), text->end(), [](char c) { return c > 0x20 && c < 0x7f; });
      if (!plain) odd.push_back(*text);
    }
  }
  for (const std::string& text : odd) {
    out.push_back(with_session(e, text, "test-session"));
    Example written_plainly = with_session(e, text, text);
    // An id beyond ASCII may already be spelled as json_string writes it; the rewrite then changes
    // nothing and is not offered.
    if (example_differs(written_plainly, e)) out.push_back(std::move(written_plainly));
  }
}

void home_simplifications(const Example& e, std::vector<Example>& out) {
  const auto changed = [&](auto&& change) {
    Example plainer = e;
    change(plainer.home);
    out.push_back(std::move(plainer));
  };
  for_each_plainer(kHomeFields, e.home, changed);
  if (e.home.changelog && *e.home.changelog != fixtures::kSixEntryChangelog) {
    changed([](Home& h) { h.changelog = std::string(fixtures::kSixEntryChangelog); });
  }
  if (e.home.sentinel) {
    // The plain sentinels of the fixtures, for one the failure may not need.
    std::vector<JsonText> plain(2);
    plain[0].members.push_back({"version", json_string("1.10.9")});
    plain[1].members.push_back({"version", json_string("1.10.5")});
    const std::string now = e.home.sentinel->bytes();
    // When the sentinel is already one of the two, neither is offered, or the search could swap
    // 1.10.9 and 1.10.5 back and forth.
    if (now != plain[0].bytes() && now != plain[1].bytes()) {
      for (const JsonText& p : plain) changed([&](Home& h) { h.sentinel = p; });
    }
    for (JsonText& simpler : simpler_texts(*e.home.sentinel)) {
      changed([&](Home& h) { h.sentinel = simpler; });
    }
    // The version alone made plain, the rest of the sentinel kept.
    const std::string* version = e.home.sentinel->value_of("version");
    // This goes one way only: 1.10.5 may become 1.10.9, and a version already at 1.10.9 is left
    // alone. Where the key is repeated, just the first member changes.
    if (version != nullptr && *version != json_string("1.10.9")) {
      changed([](Home& h) {
        for (JsonText::Member& m : h.sentinel->members) {
          if (m.key == "version") {
            m.value = json_string("1.10.9");
            break;
          }
        }
      });
    }
  }
}

}  // namespace

std::vector<Example> simplifications(const Example& example, const Owners& owners) {
  std::vector<Example> out;
  turn_simplifications(example, out);
  session_simplifications(example, out);
  perch_simplifications(example, owners, out);
  home_simplifications(example, out);
  return out;
}

Shrunk shrink(Example example, const TryCandidate& attempt, const ShrinkLimits& limits) {
  Shrunk shrunk{std::move(example), 0, {}};
  std::size_t attempts = limits.attempts;
  for (bool progress = true; progress;) {
    progress = false;
    for (Example& candidate : simplifications(shrunk.example, limits.owners)) {
      // The budget covers all passes and counts rejected candidates too. It is checked only when
      // another candidate is waiting, so a search whose last attempt also ends its last pass
      // leaves cut_short empty.
      if (attempts == 0) {
        shrunk.cut_short = "after " + std::to_string(limits.attempts) + " attempts";
        return shrunk;
      }
      if (limits.out_of_time()) {
        shrunk.cut_short = "its time was up";
        return shrunk;
      }
      --attempts;
      const Attempt tried = attempt(candidate);
      if (tried == Attempt::timed_out) {
        shrunk.cut_short = "a candidate ran into the time limit";
        return shrunk;
      }
      if (tried == Attempt::fails_the_same_way) {
        // The remaining candidates were built from the example just replaced, and trying one would
        // bring back what this move removed. Hence the break, after which the next pass builds a
        // new list.
        shrunk.example = std::move(candidate);
        ++shrunk.kept;
        progress = true;
        break;
      }
    }
  }
  return shrunk;
}

}  // namespace model
