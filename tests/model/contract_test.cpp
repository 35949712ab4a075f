/*
 * Checks the model of what a version-changelog tool may do, with homes, turns, runs and effects
 * all built as values in memory. Small builders make a state (a sentinel, a changelog, perches)
 * and a turn; model::allowed gives the outcomes permitted for the pair, which are compared as
 * sorted descriptions. Where several outcomes are listed, the tool is free to choose among them.
 * The judge tests go the other way: they hand model::judge a sentinel text and new spool rows, and
 * expect no mismatch when some permitted order of the turns explains them. Whether a process lives
 * is decided by a fixed function, so no real process id matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/changelog_texts.h"
#include "model/contract.h"
#include "model/judge.h"

namespace {

using model::JsonText;

// The descriptor written out by hand in the row "a descriptor without started" spells 100 itself.
// If kLive changes, change it there too: a dead owner is expected to allow the same two outcomes,
// so the row would not show the slip.
constexpr std::uint64_t kLive = 100, kDead = 200;
const model::Liveness kAlive = [](std::uint64_t pid) { return pid == kLive; };

// The bytes are not checked here; several tests rely on passing text that is no JSON, such as a
// sentinel followed by " x".
JsonText raw(std::string bytes) {
  JsonText t;
  t.raw = std::move(bytes);
  return t;
}

std::string descriptor(const std::string& id, const std::string& session, const std::string& before_session = "",
                       std::uint64_t pid = kLive) {
  const std::string p = std::to_string(pid);
  // Other tests cut this text by position: they drop the last character, the closing brace, to
  // append a member, and look for `"pid":`, which does not match inside `"parent_pid":`. Keep the
  // final brace and the compact spelling.
  return R"({"vesk_id":")" + id + R"(","started":"2026-05-17 00:00:00 PDT","pid":)" + p + R"(,"parent_pid":)" + p +
         R"(,"mode":"listen",)" + before_session + R"("session_id":")" + session +
         R"(","state":"listener","project_history":[]})";
}

// Without a sentinel argument the home has none at all, which is the first install; an unusable
// sentinel is passed as text instead. The changelog is the same in each home, so rows differ only
// by sentinel, perches and turn.
model::State home(std::optional<std::string> sentinel, std::vector<std::pair<std::string, std::string>> perches) {
  model::State state;
  if (sentinel) state.home.sentinel = raw(*sentinel);
  state.home.changelog = std::string(fixtures::kSixEntryChangelog);
  for (auto& [id, info] : perches) state.home.perches.push_back({id, true, false, raw(info)});
  return state;
}

// The same home with each perch's info.json a link to its descriptor.
model::State linked(model::State state) {
  for (model::Perch& perch : state.home.perches) perch.linked = true;
  return state;
}

// The default payload names session s, the one most descriptors here are given, and the command
// stays at its default; only remind sets another.
model::Turn hook(std::string payload = R"({"session_id":"s"})") {
  model::Turn t;
  t.payload = raw(std::move(payload));
  return t;
}

model::Turn remind(std::string version) {
  model::Turn t;
  t.command = model::Command::version_remind;
  t.argument = std::move(version);
  return t;
}

// Sorting makes the order in which the model lists its outcomes irrelevant, but duplicates are
// kept, so an outcome listed twice fails the comparison.
std::vector<std::string> outcomes(const model::State& state, const model::Turn& turn) {
  std::vector<std::string> out;
  for (const model::Outcome& o : model::allowed(state, turn, kAlive)) out.push_back(model::describe(o));
  std::sort(out.begin(), out.end());
  return out;
}

// These strings must match model::describe letter for letter. 1.10.10 is the version a turn runs
// as unless a test changes TAV_OVERRIDE_PKG_VERSION.
const std::string kBlock = "one block 1.10.9 → 1.10.10 in p (step count 1), the sentinel holding 1.10.10";
const std::string kQuiet = "no block, the sentinel unchanged";
// The sentinel moves on without a block. Besides a first install, this is also the outcome when
// the sentinel cannot be used or when a queued block stands for the new one.
const std::string kFirstInstall = "no block, the sentinel holding 1.10.10";
// One release behind 1.10.10, yet after it when compared as plain text, since '9' sorts above '1';
// only a comparison by numbers sees an upgrade.
const std::string kV = R"({"version":"1.10.9"})";

// A row of an outcome table: the home, the turn, every outcome allowed.
struct OutcomeCase {
  const char* what;
  model::State state;
  model::Turn turn;
  // In any order, as expect_outcomes sorts a copy.
  std::vector<std::string> expected;
};

void expect_outcomes(const std::vector<OutcomeCase>& cases) {
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(outcomes(c.state, c.turn), expected) << c.what;
  }
}

// A row with one outcome binds the tool; a row with more marks input that sound readers treat
// differently. A payload holding a comment may be read, which gives the block, or refused, which
// gives quiet. A key given twice is similar: the answer depends on which of the two values a
// reader keeps.
TEST(ModelContract, HookIdleOutcomes) {
  const auto p = descriptor("p", "s");
  // Only top-level members count: a nested stop_hook_active does not silence the hook, and a
  // nested session_id "t" does not hide the perch's own "s". With no perch of the session the
  // sentinel has to stay as it is, so the version difference is still there for a later turn. A
  // sentinel with trailing text is no JSON and is handled like a first install.
  expect_outcomes({
      {"the mismatch", home(kV, {{"p", p}}), hook(), {kBlock}},
      {"equal", home(R"({"version":"1.10.10"})", {{"p", p}}), hook(), {kQuiet}},
      {"first install", home(std::nullopt, {{"p", p}}), hook(), {kFirstInstall}},
      {"first install, no perch: either rule", home(std::nullopt, {}), hook(), {kFirstInstall, kQuiet}},
      {"no perch of the session", home(kV, {{"q", descriptor("q", "t")}}), hook(), {kQuiet}},
      {"stop_hook_active first", home(kV, {{"p", p}}), hook(R"({"stop_hook_active":true,"session_id":"s"})"), {kQuiet}},
      {"stop_hook_active false", home(kV, {{"p", p}}), hook(R"({"session_id":"s","stop_hook_active":false})"), {kBlock}},
      {"stop_hook_active nested only", home(kV, {{"p", p}}),
       hook(R"({"c":{"stop_hook_active":true},"session_id":"s"})"), {kBlock}},
      {"stop_hook_active of another type", home(kV, {{"p", p}}),
       hook(R"({"session_id":"s","stop_hook_active":"true"})"), {kBlock, kQuiet}},
      {"pre-release of the own version",
       home(R"({"version":"1.10.10-rc.1"})", {{"p", p}}), hook(),
       {"one block 1.10.10-rc.1 → 1.10.10 in p, the sentinel holding 1.10.10"}},
      {"build metadata on an older version", home(R"({"version":"1.10.9+build.5"})", {{"p", p}}), hook(),
       {"one block 1.10.9+build.5 → 1.10.10 in p, the sentinel holding 1.10.10"}},
      {"build metadata on the own version", home(R"({"version":"1.10.10+b"})", {{"p", p}}), hook(),
       {kFirstInstall, kQuiet, "one block 1.10.10+b → 1.10.10 in p, the sentinel holding 1.10.10"}},
      {"session_id after a nested object", home(kV, {{"p", descriptor("p", "s", R"("meta":{"session_id":"t"},)")}}),
       hook(), {kBlock}},
      {"a foreign perch sorting first", home(kV, {{"a", descriptor("a", "t")}, {"p", p}}), hook(), {kBlock}},
      {"a dead owner", home(kV, {{"p", descriptor("p", "s", "", kDead)}}), hook(), {kBlock, kQuiet}},
      {"a descriptor reached through a link", linked(home(kV, {{"p", p}})), hook(), {kBlock, kQuiet}},
      {"session_id repeated, first an object", home(kV, {{"p", descriptor("p", "s", R"("session_id":{},)")}}),
       hook(), {kBlock, kQuiet}},
      {"sentinel with trailing text", home(kV + " x", {{"p", p}}), hook(), {kFirstInstall}},
      {"sentinel version repeated, first an array", home(R"({"version":[],"version":"1.10.9"})", {{"p", p}}), hook(),
       {kBlock, kFirstInstall}},
      {"a sentinel version with a leading v", home(R"({"version":"v1.10.9"})", {{"p", p}}), hook(),
       {kBlock, kQuiet, "one block v1.10.9 → 1.10.10 in p, the sentinel holding 1.10.10",
        "no block, the sentinel holding 1.10.10 and no longer v1.10.9"}},
      {"a first install from a version that is none", home(R"j({"version":"$(echo pwned)"})j", {{"p", p}}), hook(),
       {"no block, the sentinel holding 1.10.10 and no longer $(echo pwned)"}},
      {"a nested version before the own", home(R"({"meta":{"version":"1.10.10"},"version":"1.10.9"})", {{"p", p}}),
       hook(), {kBlock}},
      {"a downgrade with no perch of the session", home(R"({"version":"1.11.0"})", {{"q", descriptor("q", "t")}}),
       hook(), {kQuiet}},
      {"only build metadata differs, no perch", home(R"({"version":"1.10.10+b"})", {}), hook(), {kQuiet}},
      {"a descriptor without started",
       home(kV, {{"p", R"({"vesk_id":"p","pid":100,"parent_pid":100,"mode":"listen","session_id":"s",)"
                       R"("state":"listener","project_history":[]})"}}),
       hook(), {kBlock, kQuiet}},
      {"payload not JSON", home(kV, {{"p", p}}), hook("session_id s"), {kQuiet}},
      {"payload with a comment", home(kV, {{"p", p}}), hook(R"({/*c*/"session_id":"s"})"), {kBlock, kQuiet}},
  });
}

// Only the kind changes; the sentinel's text stays in the state. The directory and FIFO rows thus
// still carry 1.10.9, and their expected outcomes hold no block from it.
model::State kind(model::State state, model::FileKind sentinel_kind) {
  state.home.sentinel_kind = sentinel_kind;
  return state;
}

model::State veskery_link(model::State state, model::LinkTo place) {
  state.home.veskery_link = place;
  return state;
}

// This marks the perch's directory as the link, while linked() marks only the info.json inside it.
model::State perch_link(model::State state, model::LinkTo place) {
  for (model::Perch& perch : state.home.perches) perch.directory_link = place;
  return state;
}

// Both fields are written each time, so a call without the last argument also clears plain_file.
model::State descriptor_kind(model::State state, model::FileKind kind, bool plain_file = false) {
  for (model::Perch& perch : state.home.perches) {
    perch.descriptor_kind = kind;
    perch.plain_file = plain_file;
  }
  return state;
}

// What a sentinel or descriptor leaves to the tool: a byte-order mark
// skipped or refused, bytes that are not UTF-8 passed over or refused, a
// large file declined, a link followed or not (veskery's and a perch's
// too, whose spool the frame then judges), a sentinel no rename can
// replace left as it stands; what no tool can read is read by none.
// The descriptors a state has read are kept for its copies: a copy whose
// perch's descriptor changed reads the new one, and the one it was copied
// from still reads its own.
TEST(ModelContract, ACopyOfAStateReadsItsOwnDescriptors) {
  const model::State first = home(kV, {{"p", descriptor("p", "s")}});
  // Asked before the copy is made, so that whatever was read for `first` is there to be carried
  // into `other`; otherwise a stale reading could not show.
  EXPECT_EQ(outcomes(first, hook()), std::vector<std::string>{kBlock});
  model::State other = first;
  other.home.perches[0].descriptor = raw(descriptor("p", "t"));
  EXPECT_EQ(outcomes(other, hook()), std::vector<std::string>{kQuiet});
  EXPECT_EQ(model::session_perches(other, hook(), kAlive), std::vector<std::string>{});
  // The descriptor names session s again, but a perch that is a plain file cannot contain one, so
  // the turn stays quiet.
  other.home.perches[0].plain_file = true;
  other.home.perches[0].descriptor = raw(descriptor("p", "s"));
  EXPECT_EQ(outcomes(other, hook()), std::vector<std::string>{kQuiet});
  // The original is asked again last, after both changes to the copy, to show that neither reached
  // it.
  EXPECT_EQ(outcomes(first, hook()), std::vector<std::string>{kBlock});
  EXPECT_EQ(model::session_perches(first, hook(), kAlive), std::vector<std::string>{"p"});
}

// What may go unread decides the second outcome. A sentinel that is not read leaves no old
// version, so its rows pair the block with kFirstInstall; a descriptor that is not read leaves no
// perch of the session, so its rows pair the block with kQuiet.
TEST(ModelContract, HomeFilesOfEveryKind) {
  const auto p = descriptor("p", "s");
  const std::string bom = "\xEF\xBB\xBF";
  using Kind = model::FileKind;
  // The row for a pid beyond 64 bits needs 2^64, which descriptor's parameter cannot hold. It
  // builds the text with pid 0 and replaces that one digit; the position is found in `p`, which is
  // valid because both texts are the same up to that digit.
  const struct {
    const char* what;
    model::State state;
    std::vector<std::string> expected;
  } cases[] = {
      {"a sentinel with a byte-order mark", home(bom + kV, {{"p", p}}), {kBlock, kFirstInstall}},
      {"a sentinel not UTF-8", home("{\"version\":\"1.10.9\",\"n\":\"\xff\"}", {{"p", p}}), {kBlock, kFirstInstall}},
      {"a large sentinel", home(R"({"version":"1.10.9","h":")" + std::string(5000, 'h') + "\"}", {{"p", p}}),
       {kBlock, kFirstInstall}},
      {"an escape in the version", home(R"({"version":"1.10.\u0039"})", {{"p", p}}), {kBlock}},
      {"a sentinel that is a link", kind(home(kV, {{"p", p}}), Kind::link), {kBlock, kFirstInstall, kQuiet}},
      {"a sentinel of mode 000", kind(home(kV, {{"p", p}}), Kind::unreadable), {kBlock, kFirstInstall, kQuiet}},
      {"a sentinel that is a directory", kind(home(kV, {{"p", p}}), Kind::directory), {kFirstInstall, kQuiet}},
      {"a sentinel that is a FIFO", kind(home(kV, {{"p", p}}), Kind::fifo), {kFirstInstall, kQuiet}},
      {"a descriptor with a byte-order mark", home(kV, {{"p", bom + p}}), {kBlock, kQuiet}},
      {"a descriptor not UTF-8", home(kV, {{"p", p.substr(0, p.size() - 1) + ",\"n\":\"\xe9\"}"}}), {kBlock, kQuiet}},
      {"a large descriptor", home(kV, {{"p", p.substr(0, p.size() - 1) + ",\"n\":\"" + std::string(5000, 'n') + "\"}"}}),
       {kBlock, kQuiet}},
      {"a pid beyond 64 bits", home(kV, {{"p", descriptor("p", "s", "", 0).replace(p.find("\"pid\":") + 6, 1,
                                                                                "18446744073709551616")}}),
       {kBlock, kQuiet}},
      {"a session_id of another type", home(kV, {{"p", R"({"session_id":["s"],"mode":"listen"})"}}), {kQuiet}},
      {"a descriptor of mode 000", descriptor_kind(home(kV, {{"p", p}}), Kind::unreadable), {kBlock, kQuiet}},
      {"a descriptor that is a directory", descriptor_kind(home(kV, {{"p", p}}), Kind::directory), {kQuiet}},
      {"a perch that is a plain file", descriptor_kind(home(kV, {{"p", p}}), Kind::file, true), {kQuiet}},
      {"veskery a link in the home", veskery_link(home(kV, {{"p", p}}), model::LinkTo::in_home), {kBlock, kQuiet}},
      {"veskery a link out of the home", veskery_link(home(kV, {{"p", p}}), model::LinkTo::out_of_home),
       {kBlock, kQuiet}},
      {"a perch a link in the home", perch_link(home(kV, {{"p", p}}), model::LinkTo::in_home), {kBlock, kQuiet}},
      {"a perch a link out of the home", perch_link(home(kV, {{"p", p}}), model::LinkTo::out_of_home), {kBlock, kQuiet}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(outcomes(c.state, hook()), expected) << c.what;
  }
  // Beside a plain perch of the session, one reached through a link may be
  // the tool's pick, which it declines to write through, also on a first install.
  model::State two = home(kV, {{"p", p}, {"q", descriptor("q", "s")}});
  // Index 1 is q. Both perches belong to session s and differ only in how they are reached.
  two.home.perches[1].directory_link = model::LinkTo::in_home;
  EXPECT_EQ(outcomes(two, hook()).size(), 3u);
  two.home.sentinel.reset();
  EXPECT_EQ(outcomes(two, hook()).size(), 2u);
  // No rename replaces a directory: a reminder may decline to record.
  EXPECT_EQ(outcomes(kind(home(kV, {}), Kind::directory), remind("1.10.9")).size(), 2u);
}

TEST(ModelContract, GuardsAndQueuedBlocks) {
  model::Turn commune = hook();
  // The guard is held against a home that would otherwise get a block and one that would get a
  // first install: it comes before the sentinel is written, not just before the block.
  commune.echo_commune = true;
  EXPECT_EQ(outcomes(home(kV, {{"p", descriptor("p", "s")}}), commune), std::vector<std::string>{kQuiet});
  EXPECT_EQ(outcomes(home(std::nullopt, {{"p", descriptor("p", "s")}}), commune), std::vector<std::string>{kQuiet});

  // A block for the same versions still queued may stand for the new one.
  model::State queued = home(kV, {{"p", descriptor("p", "s")}});
  queued.queued["p"].push_back({"1.10.9", "1.10.10"});
  // Compared directly and not through expect_outcomes, so the expected list must be in sorted
  // order already: "no block" before "one block".
  EXPECT_EQ(outcomes(queued, hook()), (std::vector<std::string>{kFirstInstall, kBlock}));
}

// A spool there before the first turn: only an earlier row of the tool for
// the very two versions, in the perch itself, may stand for the block; an
// older upgrade's row, another sender's (even one forwarding the block) or
// another perch's does not.
TEST(ModelContract, ASpoolBeforeTheFirstTurn) {
  // A spool entry is written as its sender, followed by the old and new version where it carries
  // them; "user" alone has none. Perch q belongs to another session, so the hook never has it as
  // its target.
  const auto with_spools = [](std::vector<std::string> in_p, std::vector<std::string> in_q) {
    model::State state = home(kV, {{"p", descriptor("p", "s")}, {"q", descriptor("q", "other")}});
    state.home.perches[0].spool = std::move(in_p);
    state.home.perches[1].spool = std::move(in_q);
    // The queued blocks are derived from the spools here; the other tests set `queued` by hand or
    // leave it empty.
    return model::initial_state(state.home);
  };
  expect_outcomes({
      {"the tool's row for these versions", with_spools({"user", "version-change 1.10.9 1.10.10"}, {}), hook(),
       {kFirstInstall, kBlock}},
      {"an older upgrade's row", with_spools({"version-change 1.10.8 1.10.9"}, {}), hook(), {kBlock}},
      {"another sender forwarding the block", with_spools({"peer-7 1.10.9 1.10.10", "user"}, {}), hook(), {kBlock}},
      {"the row in another perch", with_spools({}, {"version-change 1.10.9 1.10.10"}), hook(), {kBlock}},
  });
  const model::State state = with_spools({"version-change 1.10.8 1.10.9", "init-signoff"}, {});
  // Only the version-change row is taken over; "init-signoff" leaves no entry.
  EXPECT_EQ(state.queued.at("p"), (std::vector<model::Queued>{{"1.10.8", "1.10.9"}}));
  // A perch with nothing queued has no key at all, so look it up with contains or find before
  // using at().
  EXPECT_FALSE(state.queued.contains("q"));
}

// The value has three states: text, empty text (set but empty) and nullopt (not set at all). The
// tables below expect different outcomes for VESK_ECHO_COMMUNE set to "0" and set empty.
model::Turn with(model::Turn t, const std::string& name, std::optional<std::string> value) {
  t.variables.push_back({name, std::move(value)});
  return t;
}

// The turn's inputs beyond the host's usual ones: what each leaves fixed.
TEST(ModelContract, TheTurnsOtherInputs) {
  const auto p = descriptor("p", "s");
  // Only the size is recorded; model::stdin_bytes does the filling, as the test of the bytes on
  // standard input shows.
  const auto padded = [](std::size_t size) {
    model::Turn t = hook();
    t.payload_size = size;
    return t;
  };
  const auto turn_with = [](auto change) {
    model::Turn t = hook();
    change(t);
    return t;
  };
  using model::StreamEnd;
  // Any non-empty VESK_ECHO_COMMUNE counts as set, "0" included. Of the two payload sizes, 60 *
  // 1024 is 61,440 bytes, below the 65,536 of 64 KiB, and has to be read; 1,048,577 bytes is far
  // beyond it and may be refused. Without the override the new version is unknown, so the outcomes
  // speak of the built-in version instead of a number.
  expect_outcomes({
      {"an escaped session id is the same string", home(kV, {{"p", descriptor("p", "\\u0073")}}), hook(), {kBlock}},
      {"a session id beyond ASCII, escaped in the payload", home(kV, {{"p", descriptor("p", "tést")}}),
       hook(R"({"session_id":"t\u00e9st"})"), {kBlock}},
      {"VESK_ECHO_COMMUNE set to 0 is set", home(kV, {{"p", p}}), with(hook(), "VESK_ECHO_COMMUNE", "0"), {kQuiet}},
      {"VESK_ECHO_COMMUNE set empty: either", home(kV, {{"p", p}}), with(hook(), "VESK_ECHO_COMMUNE", ""),
       {kBlock, kQuiet}},
      {"VESK_SESSION_ID set: a guard of the tool's own", home(kV, {{"p", p}}), with(hook(), "VESK_SESSION_ID", "s"),
       {kBlock, kQuiet}},
      {"TAV_TRAMPOLINE_GUARD absent", home(kV, {{"p", p}}), with(hook(), "TAV_TRAMPOLINE_GUARD", std::nullopt),
       {kBlock, kQuiet}},
      {"no override: the built-in version", home(kV, {{"p", p}}),
       with(hook(), "TAV_OVERRIDE_PKG_VERSION", std::nullopt),
       {kQuiet, "no block, the sentinel holding its built-in version",
        "one block 1.10.9 → its built-in version in p, the sentinel holding its built-in version"}},
      {"no override, no perch of the session", home(kV, {}), with(hook(), "TAV_OVERRIDE_PKG_VERSION", "1.10"), {kQuiet}},
      {"standard input closed: no payload", home(kV, {{"p", p}}), turn_with([](model::Turn& t) { t.input = StreamEnd::closed; }),
       {kQuiet}},
      {"standard input held open", home(kV, {{"p", p}}), turn_with([](model::Turn& t) { t.input = StreamEnd::held_open; }),
       {kBlock, kQuiet}},
      {"standard error without a reader changes nothing", home(kV, {{"p", p}}),
       turn_with([](model::Turn& t) { t.errors = StreamEnd::reader_gone; }), {kBlock}},
      {"a byte-order mark", home(kV, {{"p", p}}), turn_with([](model::Turn& t) { t.bom = true; }), {kBlock, kQuiet}},
      {"bytes that are no UTF-8", home(kV, {{"p", p}}), turn_with([](model::Turn& t) { t.not_utf8 = true; }),
       {kBlock, kQuiet}},
      {"a payload of 60 KiB is read", home(kV, {{"p", p}}), padded(60 * 1024), {kBlock}},
      {"a payload past 64 KiB may be refused", home(kV, {{"p", p}}), padded(1024 * 1024 + 1), {kBlock, kQuiet}},
  });
  model::Turn remind_unread = remind("v1");
  // With standard error closed the refusal can be seen only in the exit status, so the outcome
  // drops the demand for "semver" that a refused reminder otherwise carries.
  remind_unread.errors = StreamEnd::closed;
  EXPECT_EQ(outcomes(home(kV, {}), remind_unread),
            std::vector<std::string>{"exit 1, no block, the sentinel unchanged"}) << "no \"semver\" to be seen";
}

// The padding, the bytes that are no UTF-8 and the byte-order mark go
// around the payload as written; the session it names stays readable.
TEST(ModelContract, TheBytesOnStandardInput) {
  model::Turn t = hook(R"({"session_id":"s"})");
  // The size is that of the whole input, not of the padding added to it.
  t.payload_size = 100;
  EXPECT_EQ(model::stdin_bytes(t).size(), 100u);
  EXPECT_EQ(model::stdin_bytes(t).substr(0, 12), R"({"padding":")");
  // Zero turns the padding off again, so the next check sees only the mark and the bad bytes.
  t.payload_size = 0;
  t.not_utf8 = t.bom = true;
  // The byte-order mark comes before everything, and the extra member goes ahead of the payload's
  // own. \x80 is a continuation byte without a lead and \xc3 a lead byte without its continuation.
  // The literal is split after \x80 because a hex escape would otherwise take the following "e" as
  // a digit.
  EXPECT_EQ(model::stdin_bytes(t), "\xef\xbb\xbf{\"cwd\":\"/home/us\x80" "er/pro\xc3" "ject\",\"session_id\":\"s\"}");
  // An object without members must get no comma after the inserted one; the space inside the
  // braces is kept.
  model::Turn empty = hook("{ }");
  empty.not_utf8 = true;
  EXPECT_EQ(model::stdin_bytes(empty), "{\"cwd\":\"/home/us\x80" "er/pro\xc3" "ject\" }");
}

TEST(ModelContract, VersionRemindOutcomes) {
  // A pre-release with build metadata is a full SemVer version and is recorded as given. No perch
  // is needed for a reminder.
  EXPECT_EQ(outcomes(home(kV, {}), remind("1.10.9-rc.1+b.5")),
            std::vector<std::string>{"no block, the sentinel holding 1.10.9-rc.1+b.5"});
  EXPECT_EQ(outcomes(home(kV, {}), remind("v1.2.3")),
            std::vector<std::string>{"exit 1 with \"semver\" on stderr, no block, the sentinel unchanged"});
  // Three hundred digits still fit the SemVer grammar, but they overflow any built-in integer
  // type.
  EXPECT_EQ(outcomes(home(kV, {}), remind(std::string(300, '1') + ".0.0")).size(), 2u) << "a tool may decline";
}

// Two turns at once must look like one after the other.
TEST(ModelJudge, TurnsAtOnceFollowOneOrder) {
  const model::State state = home(kV, {{"p", descriptor("p", "s")}});
  const model::Turn turn = hook();
  // Both entries point to the same turn, as two equal hooks are wanted; `runs` has one entry for
  // each of them.
  const std::vector<const model::Turn*> group{&turn, &turn};
  const std::vector<model::RunSeen> runs(2, model::RunSeen{0, "exit status: 0", true, "", ""});
  const std::string body =
      "<tav-version-changelog><old>1.10.9</old><new>1.10.10</new><step_count>1</step_count>"
      "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>\"Yes, full changelog\" "
      "\"Yes, highlights only\" \"Skip\" read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md</tav-version-changelog>";
  // One block and a moved sentinel fit two turns: the first delivers, and the second finds 1.10.10
  // already recorded and stays quiet. An empty result from judge means no mismatch.
  model::EffectSeen one{R"({"version":"1.10.10"})", {{"p", body}}, {}};
  EXPECT_FALSE(model::judge(state, group, runs, one, kAlive));

  model::EffectSeen two = one;
  // A second block would need the second turn to read 1.10.9 after the first had recorded 1.10.10,
  // which no serial order gives.
  two.new_rows.push_back({"p", body});
  const auto mismatch = model::judge(state, group, runs, two, kAlive);
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->what, "effect");
  EXPECT_EQ(mismatch->text,
            "expected " + kBlock + ", then no block, the sentinel unchanged; got one block 1.10.9 → 1.10.10 in p "
            "(step count 1) and one block 1.10.9 → 1.10.10 in p (step count 1), the sentinel now "
            R"({"version":"1.10.10"})");

  model::EffectSeen blob = one;
  // The words of the block are right, but the row is not stored as text. The mismatch is therefore
  // of the kind "block" and not "effect".
  blob.new_rows[0].text = false;
  const auto stored = model::judge(state, {&turn}, {runs[0]}, blob, kAlive);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->what, "block");

  // Read as the contract reads the block, the newest version-change row:
  // a row below one the spool held before is not the one read.
  model::EffectSeen older = one;
  older.new_rows[0].newest = false;
  const auto hidden = model::judge(state, {&turn}, {runs[0]}, older, kAlive);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->way, "not the newest");

  // The row is in q, while the home's only perch is p, so even a well-formed block there does not
  // count.
  model::EffectSeen wrong_perch{R"({"version":"1.10.10"})", {{"q", body}}, {}};
  const model::Turn single = hook();
  EXPECT_EQ(model::judge(state, {&single}, {runs[0]}, wrong_perch, kAlive)->text,
            "expected " + kBlock + "; got one block 1.10.9 → 1.10.10 in q (step count 1), the sentinel now " +
                R"({"version":"1.10.10"})");
}

// A reminder beside a hook: every serial order, and each reading the home
// as the group found it (the hook's block from the old version, the
// reminder's sentinel last), but never a block from a version nobody read.
TEST(ModelJudge, AReminderBesideAHookMayInterleave) {
  const model::State state = home(kV, {{"p", descriptor("p", "s")}});
  const model::Turn hook_turn = hook(), reminder = remind("1.10.5");
  const std::vector<const model::Turn*> group{&hook_turn, &reminder};
  const std::vector<model::RunSeen> runs(2, model::RunSeen{0, "exit status: 0", true, "", ""});
  const auto block = [](const char* old_version) {
    return "<tav-version-changelog><old>" + std::string(old_version) +
           "</old><new>1.10.10</new><step_count>1</step_count>"
           "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>\"Yes, full changelog\" "
           "\"Yes, highlights only\" \"Skip\" read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md</tav-version-changelog>";
  };
  // This fits the hook going first: it reads 1.10.9 and queues its block, then the reminder
  // records 1.10.5.
  const model::EffectSeen interleaved{R"({"version":"1.10.5"})", {{"p", block("1.10.9")}}, {}};
  EXPECT_FALSE(model::judge(state, group, runs, interleaved, kAlive));
  // The hook could have read 1.10.9 from the home or 1.10.5 from the reminder. 1.10.7 was never in
  // the sentinel, so no order explains the block, although the final sentinel alone would be fine.
  const model::EffectSeen nobody_read{R"({"version":"1.10.10"})", {{"p", block("1.10.7")}}, {}};
  EXPECT_TRUE(model::judge(state, group, runs, nobody_read, kAlive));
}

// A version only the tool knows: any SemVer version, the same in the block
// and the sentinel's; never text that is no version.
TEST(ModelJudge, ABuiltInVersionIsAnyVersion) {
  const model::State state = home(kV, {{"p", descriptor("p", "s")}});
  const model::Turn turn = with(hook(), "TAV_OVERRIDE_PKG_VERSION", std::nullopt);
  const model::RunSeen run{0, "exit status: 0", true, "", ""};
  // True means that the effect was accepted. An empty `new_version` stands for no new row.
  const auto judged = [&](const std::string& after, const std::string& new_version) {
    model::EffectSeen seen{after, {}, {}};
    if (!new_version.empty()) {
      seen.new_rows.push_back({"p", "<tav-version-changelog><old>1.10.9</old><new>" + new_version +
                                        "</new><step_count>3</step_count>"
                                        "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>"
                                        "\"Yes, full changelog\" \"Yes, highlights only\" \"Skip\" read "
                                        "$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</tav-version-changelog>"});
    }
    return !model::judge(state, {&turn}, {run}, seen, kAlive).has_value();
  };
  EXPECT_TRUE(judged(R"({"version":"4.2.0"})", "4.2.0"));
  // Quiet is allowed because the built-in version may be the very one the sentinel holds.
  EXPECT_TRUE(judged(kV, ""));
  EXPECT_FALSE(judged(R"({"version":"$VESK_VERSION"})", "")) << "no version";
  // A block was queued while the sentinel still says 1.10.9, so the next turn would see the same
  // difference again.
  EXPECT_FALSE(judged(kV, "4.2.0")) << "a block, the sentinel left behind";
}

// A first install leaves no text of the version that was none, beside the
// new one; other old text may stay, and so may a version that merely
// contains the old text.
TEST(ModelJudge, ARewrittenSentinelKeepsNoUnusableVersion) {
  const model::Turn turn = hook();
  const model::RunSeen run{0, "exit status: 0", true, "", ""};
  // Here true means that a mismatch was found, the reverse of the lambda of the same name in the
  // test before.
  const auto judged = [&](const std::string& before, const std::string& after) {
    const model::EffectSeen seen{after, {}, {}};
    return model::judge(home(before, {{"p", descriptor("p", "s")}}), {&turn}, {run}, seen, kAlive).has_value();
  };
  // The new version is right, but the unusable text lives on in another member. The raw strings
  // need the delimiter j because the text itself contains `)"`, which would end a plain one.
  EXPECT_TRUE(judged(R"j({"version":"$(echo pwned)"})j", R"j({"version":"1.10.10","was":"$(echo pwned)"})j"));
  EXPECT_TRUE(judged(R"({"version":"a"b"})", R"({"version":"1.10.10","was":"a"b"})"));
  EXPECT_FALSE(judged(R"j({"version":"$(echo pwned)"})j", R"({"version":"1.10.10"})"));
  EXPECT_FALSE(judged(R"j({"version":"$(echo pwned)","note":"kept"})j", R"({"version":"1.10.10","note":"kept"})"));
  // "1.10" lacks its third number and so is no version, yet it is the beginning of "1.10.10". A
  // bare search for the old text would take the new version for a leftover.
  EXPECT_FALSE(judged(R"({"version":"1.10"})", R"({"version":"1.10.10"})"));
}

}  // namespace
