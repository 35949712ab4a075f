#include "model/shrink.h"

#include <algorithm>
#include <string>

#include "fixtures/changelog_texts.h"
#include "model/example_fields.h"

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
      if (m.key == "vesk_id" && m.value == json_string(perch.id)) m.value = json_string(id);
    }
  }
  return out;
}

// The descriptor as a host writes it, with the perch's session and mode
// and a live owner: what a failure that does not need the oddities of its
// descriptor shrinks to.
JsonText host_layout(const Perch& perch, const Owners& owners) {
  const JsonText& d = *perch.descriptor;
  const std::string* session = d.value_of("session_id");
  const std::string* mode = d.value_of("mode");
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
    if (perches[i].descriptor && owners.live != 0) {
      JsonText host = host_layout(perches[i], owners);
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
    for (JsonText& simpler : simpler_texts(t.payload)) {
      changed([&](Turn& x) { x.payload = simpler; });
    }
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
    if (now != plain[0].bytes() && now != plain[1].bytes()) {
      for (const JsonText& p : plain) changed([&](Home& h) { h.sentinel = p; });
    }
    for (JsonText& simpler : simpler_texts(*e.home.sentinel)) {
      changed([&](Home& h) { h.sentinel = simpler; });
    }
    // The version alone made plain, the rest of the sentinel kept.
    const std::string* version = e.home.sentinel->value_of("version");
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
