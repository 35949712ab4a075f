#include "model/contract.h"

#include <algorithm>
#include <unordered_map>

#include "fixtures/changelog_texts.h"
#include "model/json_reading.h"
#include "model/semver.h"
#include "toolkit/code_points.h"

namespace model {

namespace {

// --- The sentinel -----------------------------------------------------------

// One way a tool may read the sentinel: no usable version (a first
// install), or this version.
struct SentinelReading {
  std::optional<std::string> version;
  std::string unusable;  // with no version: the member's text, when it was one that is no version
};

bool garbage_char(char c) {
  const bool semver_char = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '.' || c == '-' || c == '+';
  return !semver_char;
}

// The SemVer version a lenient reader may take such text for: without a
// leading "v", and with the missing minor or patch as 0 (v1.2 as 1.2.0).
std::optional<std::string> resembled_version(std::string text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
  const std::size_t core_end = std::min(text.find_first_of("-+"), text.size());
  const auto dots = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(core_end), '.');
  for (auto i = dots; i < 2; ++i) text.insert(core_end, ".0");
  if (!parse_version(text)) return std::nullopt;
  return text;
}

// A string member's value as a version: a SemVer version is one; text a
// SemVer reader might still be lenient about (v1.2.3, 1.2) may be one; any
// other text is none.
std::vector<SentinelReading> version_readings(const std::string& text) {
  if (parse_version(text)) {
    if (text.size() > kLongVersion) return {{text, {}}, {std::nullopt, {}}};
    return {{text, {}}};
  }
  if (text.empty() || std::any_of(text.begin(), text.end(), garbage_char)) return {{std::nullopt, text}};
  std::vector<SentinelReading> readings{{text, {}}, {std::nullopt, text}};
  if (const auto resembled = resembled_version(text)) readings.push_back({*resembled, {}});
  return readings;
}

std::vector<SentinelReading> object_readings(const TopObject& object);

std::vector<SentinelReading> text_readings(const JsonText& sentinel);

std::vector<SentinelReading> sentinel_readings(const Home& home) {
  if (!home.sentinel) return {{std::nullopt, {}}};
  switch (home.sentinel_kind) {
    case FileKind::directory:
    case FileKind::fifo:
      return {{std::nullopt, {}}};  // no text to read: a first install
    case FileKind::link:
    case FileKind::unreadable: {
      // A tool may follow the link, and read a file of mode 000 as root
      // does, or take either for no sentinel.
      std::vector<SentinelReading> readings = text_readings(*home.sentinel);
      readings.push_back({std::nullopt, {}});
      return readings;
    }
    case FileKind::file:
      break;
  }
  return text_readings(*home.sentinel);
}

std::vector<SentinelReading> text_readings(const JsonText& sentinel) {
  // Only the top-level `version` counts; one nested deeper is another member's.
  const std::string bytes = sentinel.bytes();
  const std::optional<TopObject> object = read_strict(bytes);
  // Bytes that are not UTF-8 a reader may pass over, or refuse.
  const std::optional<TopObject> mended = object ? std::nullopt : read_past_bad_utf8(bytes);
  if (!object && !mended) return {{std::nullopt, {}}};  // not JSON: a first install, whatever a lenient reader sees
  std::vector<SentinelReading> readings = object_readings(object ? *object : *mended);
  // A byte-order mark skipped or refused, a file larger than any sentinel
  // needs declined: either is a first install too.
  if (mended || has_bom(bytes) || bytes.size() > kLargeFile) readings.push_back({std::nullopt, {}});
  return readings;
}

std::vector<SentinelReading> object_readings(const TopObject& object) {
  const auto versions = object.all("version");
  if (versions.empty()) return {{std::nullopt, {}}};
  std::vector<SentinelReading> readings;
  if (versions.size() > 1) readings.push_back({std::nullopt, {}});  // a reader may refuse a repeated member
  for (const TopMember* member : versions) {
    if (member->kind != ValueKind::string) {
      readings.push_back({std::nullopt, {}});
      continue;
    }
    for (SentinelReading& r : version_readings(member->text)) readings.push_back(std::move(r));
  }
  return readings;
}

// --- The payload ------------------------------------------------------------

struct PayloadReading {
  std::optional<std::string> session;
  bool stop_active = false;
};

std::vector<PayloadReading> readings_of(const TopObject& object, bool also_none) {
  std::vector<std::optional<std::string>> sessions;
  const auto ids = object.all("session_id");
  for (const TopMember* id : ids) {
    if (id->kind == ValueKind::string) sessions.emplace_back(id->text);
  }
  // No session, another type, a repeated member (a reader may refuse it)
  // or a leniently read payload: a tool may also see no session at all.
  if (ids.size() != 1 || sessions.empty() || also_none) sessions.emplace_back(std::nullopt);
  std::vector<bool> stops;
  const auto flags = object.all("stop_hook_active");
  if (flags.empty()) {
    stops = {false};
  } else if (flags.size() == 1 && flags.front()->kind == ValueKind::boolean) {
    stops = {flags.front()->truth};
  } else {
    stops = {false, true};  // another type, or repeated: the tool's reading
  }
  std::vector<PayloadReading> readings;
  for (const auto& session : sessions) {
    for (const bool stop : stops) readings.push_back({session, stop});
  }
  return readings;
}

std::vector<PayloadReading> bytes_readings(const std::string& bytes) {
  if (const std::optional<TopObject> object = read_strict(bytes)) return readings_of(*object, false);
  std::vector<PayloadReading> readings{{std::nullopt, false}};  // not JSON: no session, no flag
  if (const std::optional<TopObject> lenient = read_lenient_only(bytes)) {
    for (PayloadReading& r : readings_of(*lenient, true)) readings.push_back(std::move(r));
  }
  return readings;
}

// The bytes with each ill-formed sequence as U+FFFD, as a reader that
// repairs what is no UTF-8 sees them.
std::string repaired(const std::string& bytes) {
  std::string out;
  toolkit::for_each_code_point(bytes, [&](int c, std::string_view piece) {
    out += c < 0 ? std::string_view("\xef\xbf\xbd") : piece;
  });
  return out;
}

std::vector<PayloadReading> payload_readings(const Turn& turn) {
  const PayloadReading none{std::nullopt, false};
  if (turn.input == StreamEnd::closed) return {none};  // no standard input: no payload
  // The padding is one member the contract does not read, or white space
  // after the text: the payload reads as it does unpadded, and is only read
  // once (a padded one is megabytes, and judging a turn asks many times).
  Turn unpadded = turn;
  unpadded.payload_size = 0;
  const std::string bytes = stdin_bytes(unpadded);
  const std::size_t size = std::max(bytes.size(), turn.payload_size);
  std::vector<PayloadReading> readings = bytes_readings(bytes);
  const auto also = [&](std::vector<PayloadReading> more) {
    readings.insert(readings.end(), more.begin(), more.end());
  };
  // JSON lets a reader refuse a byte-order mark or skip it; bytes that are
  // no UTF-8 a reader may refuse or repair.
  if (turn.bom) also(bytes_readings(bytes.substr(3)));
  if (turn.not_utf8) also(bytes_readings(repaired(turn.bom ? bytes.substr(3) : bytes)));
  // A writer that keeps standard input open after its payload is waited
  // for as long as the tool sees fit, and a payload far beyond any host's
  // may exceed a limit of the tool's own: either may read as none.
  if (turn.input == StreamEnd::held_open || size > kLongPayload || turn.bom || turn.not_utf8) {
    readings.push_back(none);
  }
  return readings;
}

// --- Perches ----------------------------------------------------------------

// The members every host writes into a descriptor.
constexpr const char* kHostMembers[] = {"vesk_id", "started", "pid", "parent_pid",
                                        "mode", "session_id", "state", "project_history"};

struct Candidate {
  std::string perch;
  bool sure = true;        // false: a tool may also pass it over
  bool read_only = false;  // a block there cannot be recorded
  bool through_link = false;  // veskery or the perch a link, which a tool may refuse to write through
};

bool owner_alive(const TopObject& descriptor, const char* key, const Liveness& alive) {
  const TopMember* pid = descriptor.only(key);
  return pid != nullptr && pid->kind == ValueKind::unsigned_number && pid->number > 0 && alive(pid->number);
}

// A descriptor's text as a tool may read it; absent where not even a
// lenient reader finds an object. `sure` false: a reading only some tools make.
struct DescriptorRead {
  TopObject object;
  bool sure = true;
};

std::optional<DescriptorRead> read_descriptor_text(const std::string& bytes) {
  std::optional<TopObject> object = read_strict(bytes);
  // A byte-order mark, or a file larger than a host writes, a tool may refuse.
  bool sure = !has_bom(bytes) && bytes.size() <= kLargeFile;
  if (!object) {
    object = read_lenient_only(bytes);
    if (!object) object = read_past_bad_utf8(bytes);
    sure = false;
    if (!object) return std::nullopt;
  }
  return DescriptorRead{std::move(*object), sure};
}

}  // namespace

struct ReadingMemo {
  std::unordered_map<std::string, std::optional<DescriptorRead>> descriptors;
  const std::optional<DescriptorRead> none;  // a perch with no descriptor to read
};

namespace {

// The state's memo, made on first use.
ReadingMemo& memo_of(const State& state) {
  if (!state.memo) state.memo = std::make_shared<ReadingMemo>();
  return *state.memo;
}

// The home's perches' descriptors as read, in the perches' order; absent
// for a perch with none to read (a plain file is no perch, and a directory
// no descriptor).
using DescriptorReads = std::vector<const std::optional<DescriptorRead>*>;

DescriptorReads read_descriptors(const State& state) {
  ReadingMemo& memo = memo_of(state);
  DescriptorReads reads;
  reads.reserve(state.home.perches.size());
  for (const Perch& perch : state.home.perches) {
    if (!perch.descriptor || perch.plain_file || perch.descriptor_kind == FileKind::directory) {
      reads.push_back(&memo.none);
      continue;
    }
    std::string bytes = perch.descriptor->bytes();
    auto known = memo.descriptors.find(bytes);
    if (known == memo.descriptors.end()) {
      std::optional<DescriptorRead> read = read_descriptor_text(bytes);
      known = memo.descriptors.emplace(std::move(bytes), std::move(read)).first;
    }
    reads.push_back(&known->second);
  }
  return reads;
}

// Whether the perch is the session's: its descriptor's session_id is the
// payload's. Everything beyond that test the contract leaves to the tool:
// a dead owner, a missing marker, a mode other than listen or live, a
// vesk_id other than the directory's, a descriptor reached through a
// link, a perch or veskery that is a link, a repeated or leniently read
// session_id make the match one the tool may pass over.
std::optional<Candidate> match(const Home& home, const Perch& perch, const std::optional<DescriptorRead>& read,
                               const std::string& session, const Liveness& alive) {
  if (!read) return std::nullopt;
  const TopObject* object = &read->object;
  bool sure = read->sure;
  const auto ids = object->all("session_id");
  const bool named = std::any_of(ids.begin(), ids.end(), [&](const TopMember* id) {
    return id->kind == ValueKind::string && id->text == session;
  });
  if (!named) return std::nullopt;
  if (ids.size() > 1) sure = false;
  const TopMember* mode = object->only("mode");
  if (mode == nullptr || mode->kind != ValueKind::string || (mode->text != "listen" && mode->text != "live")) {
    sure = false;
  }
  const TopMember* id = object->only("vesk_id");
  if (id == nullptr || id->kind != ValueKind::string || id->text != perch.id) sure = false;
  // A descriptor without a member every host writes, or with one repeated,
  // is one a tool may distrust: which members it reads is its own affair.
  for (const char* key : kHostMembers) {
    if (object->only(key) == nullptr) sure = false;
  }
  const bool through_link = perch.directory_link != LinkTo::none || home.veskery_link != LinkTo::none;
  if (through_link) sure = false;
  if (!perch.ready || perch.linked || perch.descriptor_kind != FileKind::file || !owner_alive(*object, "pid", alive) ||
      !owner_alive(*object, "parent_pid", alive)) {
    sure = false;
  }
  return Candidate{perch.id, sure, perch.read_only || through_link, through_link};
}

// --- Steps ------------------------------------------------------------------

// The three step counts the contract fixes; elsewhere any count from 1.
std::optional<std::uint64_t> fixed_steps(const Home& home, const std::string& old_version,
                                         const std::string& new_version) {
  if (!home.changelog || new_version != "1.10.10") return std::nullopt;
  if (*home.changelog == fixtures::kSixEntryChangelog) {
    if (old_version == "1.10.9") return 1;
    if (old_version == "1.10.5") return 5;
  }
  if (*home.changelog == fixtures::kOneEntryChangelog && old_version == "1.10.9") return 1;
  return std::nullopt;
}

// --- Outcomes ---------------------------------------------------------------

Outcome unchanged() {
  Outcome o;
  o.marker_allowed = true;
  return o;
}

Outcome holds(const std::string& version) {
  Outcome o;
  o.sentinel = Outcome::Sentinel::holds;
  o.version = version;
  o.marker_allowed = true;
  return o;
}

void add(std::vector<Outcome>& outcomes, Outcome outcome) {
  const auto same = [&](const Outcome& o) {
    const bool same_delivery =
        o.delivery.has_value() == outcome.delivery.has_value() &&
        (!o.delivery || (o.delivery->perch == outcome.delivery->perch &&
                         o.delivery->old_version == outcome.delivery->old_version &&
                         o.delivery->new_version == outcome.delivery->new_version &&
                         o.delivery->steps == outcome.delivery->steps));
    return same_delivery && o.sentinel == outcome.sentinel && o.version == outcome.version && o.exit == outcome.exit &&
           o.semver_on_stderr == outcome.semver_on_stderr && o.compact == outcome.compact &&
           o.quiet == outcome.quiet && o.marker_allowed == outcome.marker_allowed &&
           o.old_text_gone == outcome.old_text_gone;
  };
  if (std::none_of(outcomes.begin(), outcomes.end(), same)) outcomes.push_back(std::move(outcome));
}

bool queued_already(const State& state, const std::string& perch, const Queued& pair) {
  const auto found = state.queued.find(perch);
  return found != state.queued.end() && std::find(found->second.begin(), found->second.end(), pair) != found->second.end();
}

std::vector<Candidate> candidates_for(const State& state, const DescriptorReads& reads, const PayloadReading& payload,
                                      const Liveness& alive) {
  std::vector<Candidate> candidates;
  if (payload.session) {
    for (std::size_t i = 0; i < state.home.perches.size(); ++i) {
      if (auto c = match(state.home, state.home.perches[i], *reads[i], *payload.session, alive)) {
        candidates.push_back(std::move(*c));
      }
    }
  }
  return candidates;
}

// A turn whose own version only the tool knows (TAV_OVERRIDE_PKG_VERSION
// unset or no version): its built-in one may equal the sentinel's, lie
// below it or above it, and a tool may refuse an override it cannot read
// and change nothing. What stays fixed: a block only into a perch of the
// session and for the version recorded, the sentinel then holding a
// version; no rewrite without a perch of the session unless a first install.
void unknown_own_outcomes(std::vector<Outcome>& outcomes, const State& state, const DescriptorReads& reads,
                          const SentinelReading& sentinel, const PayloadReading& payload, const Liveness& alive) {
  add(outcomes, unchanged());
  if (!sentinel.version) {
    Outcome installed = holds(kAnyVersion);
    installed.old_text_gone = sentinel.unusable;
    return add(outcomes, installed);
  }
  if (payload.stop_active) return;
  const std::vector<Candidate> candidates = candidates_for(state, reads, payload, alive);
  if (candidates.empty()) return;
  for (const Candidate& c : candidates) {
    Outcome block = holds(kAnyVersion);
    block.marker_allowed = false;
    block.delivery = Delivery{c.perch, *sentinel.version, kAnyVersion, std::nullopt};
    add(outcomes, block);
  }
  Outcome rewritten = holds(kAnyVersion);
  if (!parse_version(*sentinel.version)) rewritten.old_text_gone = *sentinel.version;
  add(outcomes, rewritten);
}

void hook_outcomes(std::vector<Outcome>& outcomes, const State& state, const DescriptorReads& reads, const Turn& turn,
                   const SentinelReading& sentinel, const PayloadReading& payload, const Liveness& alive) {
  if (!own_version_known(turn)) return unknown_own_outcomes(outcomes, state, reads, sentinel, payload, alive);
  const std::string own = own_version_of(turn);
  if (sentinel.version && *sentinel.version == own) return add(outcomes, unchanged());

  const std::vector<Candidate> candidates = candidates_for(state, reads, payload, alive);
  const bool sure = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.sure; });

  if (!sentinel.version) {
    // A first install: the sentinel records the tool's version, no block,
    // and keeps no text of the old version that is none.
    // With no perch for the run, or under stop_hook_active, the contract
    // also asks for the sentinel to stay as it was: either is kept.
    Outcome installed = holds(own);
    installed.old_text_gone = sentinel.unusable;
    add(outcomes, installed);
    // What stands there may not be replaceable (a directory), or one a tool
    // declines to write over: it may stay.
    // A perch of the session reached through a link, a tool may take for
    // one it will not touch, and leave the home as it is.
    const bool linked = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.through_link; });
    if (!sure || linked || payload.stop_active || state.home.sentinel_kind != FileKind::file) add(outcomes, unchanged());
    return;
  }
  if (payload.stop_active) return add(outcomes, unchanged());

  const std::optional<Version> recorded = parse_version(*sentinel.version);
  const std::optional<Version> mine = parse_version(own);
  const int order = recorded && mine ? precedence(*recorded, *mine) : -1;
  for (const Candidate& c : candidates) {
    Outcome block = holds(own);
    block.marker_allowed = false;
    block.delivery = Delivery{c.perch, *sentinel.version, own, fixed_steps(state.home, *sentinel.version, own)};
    add(outcomes, block);
    // A block for the same two versions still queued there (by an earlier
    // turn, or an earlier row of the tool the spool held before the first)
    // need not be queued again; the sentinel must then catch up.
    if (queued_already(state, c.perch, {*sentinel.version, own})) add(outcomes, holds(own));
    // A block that cannot be recorded is declined: nothing changes, so
    // that a later turn delivers it.
    if (c.read_only) add(outcomes, unchanged());
  }
  const bool doubtful_version = !recorded || sentinel.version->size() > kLongVersion || own.size() > kLongVersion;
  if (!sure || doubtful_version) add(outcomes, unchanged());
  if (order >= 0 || doubtful_version) {
    // A downgrade, or a version that differs only in build metadata: the
    // contract fixes only the upgrade; a tool may also keep quiet. With no
    // perch of the session, whatever the order, the sentinel stays.
    add(outcomes, unchanged());
    if (candidates.empty()) return;
    // Rewritten without a block, a text that is no version is then gone.
    Outcome rewritten = holds(own);
    if (!recorded) rewritten.old_text_gone = *sentinel.version;
    add(outcomes, rewritten);
  }
}

// The product's variables the host removes, and the host's own it sets:
// with one of them otherwise, the contract fixes nothing of what they mean,
// and a tool may take any of them for a guard of its own and change nothing.
bool guard_of_its_own(const Turn& turn) {
  for (const char* name : {"VESK_SESSION_ID", "VESK_HANDOFF_CHILD", "VESK_SKIP_RESUME"}) {
    const auto value = variable(turn, name);
    if (value && *value) return true;
  }
  const auto trampoline = variable(turn, "TAV_TRAMPOLINE_GUARD");
  return trampoline && (!*trampoline || **trampoline != "1");
}

std::vector<Outcome> hook_idle(const State& state, const Turn& turn, const Liveness& alive) {
  // VESK_ECHO_COMMUNE set is the guard; set empty, a tool may take it for unset.
  const auto echo = variable(turn, "VESK_ECHO_COMMUNE");
  if (turn.echo_commune || (echo && *echo && !(*echo)->empty())) return {unchanged()};
  std::vector<Outcome> outcomes;
  const DescriptorReads reads = read_descriptors(state);
  const std::vector<PayloadReading> payloads = payload_readings(turn);
  for (const SentinelReading& sentinel : sentinel_readings(state.home)) {
    for (const PayloadReading& payload : payloads) hook_outcomes(outcomes, state, reads, turn, sentinel, payload, alive);
  }
  if ((echo && *echo) || guard_of_its_own(turn)) add(outcomes, unchanged());
  return outcomes;
}

std::vector<Outcome> version_remind(const State& state, const Turn& turn) {
  Outcome declined;
  declined.exit = Outcome::Exit::failure;
  declined.quiet = false;
  if (!parse_version(turn.argument)) {
    declined.exit = Outcome::Exit::one;
    declined.semver_on_stderr = true;
    return {declined};
  }
  Outcome recorded = holds(turn.argument);
  recorded.compact = true;
  recorded.quiet = false;
  recorded.marker_allowed = false;
  const bool odd_sentinel = state.home.sentinel && state.home.sentinel_kind != FileKind::file;
  if (turn.argument.size() > kLongVersion || !state.home.made || odd_sentinel) return {recorded, declined};
  return {recorded};
}

// What a run shows of its streams: none of a stream it had not, and the
// "semver" of a standard error nobody reads is not seen.
std::vector<Outcome> as_seen(std::vector<Outcome> outcomes, const Turn& turn) {
  const bool no_stderr = turn.errors != StreamEnd::pipe;
  for (Outcome& o : outcomes) {
    if (no_stderr) o.semver_on_stderr = false;
  }
  return outcomes;
}

}  // namespace

std::vector<Outcome> allowed(const State& state, const Turn& turn, const Liveness& alive) {
  if (turn.no_home && turn.command != Command::mistyped) {
    // No home to read or write: nothing in this one changes. version-remind
    // has nowhere to record; how it says so is its own.
    Outcome nothing = unchanged();
    if (turn.command == Command::version_remind) {
      nothing.exit = Outcome::Exit::any;
      nothing.quiet = false;
    }
    return {nothing};
  }
  // A relative TAV_HOME a tool may refuse, as no home to work in.
  const bool refusable = state.home.path == HomePath::relative;
  switch (turn.command) {
    case Command::hook_idle: {
      std::vector<Outcome> outcomes = hook_idle(state, turn, alive);
      if (refusable) add(outcomes, unchanged());
      return outcomes;
    }
    case Command::version_remind: {
      std::vector<Outcome> outcomes = as_seen(version_remind(state, turn), turn);
      if (refusable) {
        Outcome declined = unchanged();
        declined.exit = Outcome::Exit::any;
        declined.quiet = false;
        declined.marker_allowed = false;
        add(outcomes, declined);
      }
      return outcomes;
    }
    case Command::mistyped: {
      // The contract names two commands; another word asks for nothing.
      Outcome nothing;
      nothing.exit = Outcome::Exit::any;
      nothing.quiet = false;
      return {nothing};
    }
  }
  return {};
}

std::vector<std::string> session_perches(const State& state, const Turn& turn, const Liveness& alive) {
  std::vector<std::string> perches;
  if (turn.command != Command::hook_idle) return perches;
  const DescriptorReads reads = read_descriptors(state);
  for (const PayloadReading& payload : payload_readings(turn)) {
    if (!payload.session) continue;
    for (std::size_t i = 0; i < state.home.perches.size(); ++i) {
      const Perch& perch = state.home.perches[i];
      if (match(state.home, perch, *reads[i], *payload.session, alive) &&
          std::find(perches.begin(), perches.end(), perch.id) == perches.end()) {
        perches.push_back(perch.id);
      }
    }
  }
  return perches;
}

State initial_state(Home home) {
  State state;
  for (const Perch& perch : home.perches) {
    for (const std::string& text : perch.spool) {
      const SpoolRow row = spool_row(text);
      if (row.from == kToolSender && row.block) state.queued[perch.id].push_back({row.block->first, row.block->second});
    }
  }
  state.home = std::move(home);
  return state;
}

State after(State state, const Outcome& outcome) {
  if (outcome.sentinel == Outcome::Sentinel::holds) {
    JsonText written;
    written.raw = "{\"version\":" + json_string(outcome.version) + "}";
    state.home.sentinel = std::move(written);
    state.home.sentinel_kind = FileKind::file;
    state.home.made = true;
  }
  if (outcome.delivery) {
    state.queued[outcome.delivery->perch].push_back({outcome.delivery->old_version, outcome.delivery->new_version});
  }
  return state;
}

}  // namespace model
