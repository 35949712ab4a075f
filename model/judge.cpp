#include "model/judge.h"

#include <algorithm>
#include <numeric>

#include "model/block.h"
#include "model/json_reading.h"
#include "model/semver.h"
#include "toolkit/shown_text.h"

namespace model {

namespace {

constexpr std::size_t kShownSentinel = 120;

// One way the group may have gone: an order of its turns and an outcome for each.
struct Course {
  std::vector<std::size_t> order;
  std::vector<Outcome> outcomes;  // in that order
};

// Each turn in `order` reading the home as the one before left it
// (`chained`), or as the group found it, the outcomes taking effect in that
// order (the last whole sentinel written wins).
void courses_from(const State& state, const std::vector<const Turn*>& group, const std::vector<std::size_t>& order,
                  std::size_t step, bool chained, Course& course, std::vector<Course>& all, const Liveness& alive) {
  if (step == order.size()) {
    all.push_back(course);
    return;
  }
  for (const Outcome& outcome : allowed(state, *group[order[step]], alive)) {
    course.outcomes.push_back(outcome);
    courses_from(chained ? after(state, outcome) : state, group, order, step + 1, chained, course, all, alive);
    course.outcomes.pop_back();
  }
}

std::vector<Course> courses(const State& state, const std::vector<const Turn*>& group, const Liveness& alive) {
  std::vector<std::size_t> order(group.size());
  std::iota(order.begin(), order.end(), 0);
  // Where a reminder overlaps, how the runs interleave is the tool's
  // affair (home.h): each may also have read the home as it was.
  const bool remind_overlaps = group.size() > 1 && std::any_of(group.begin(), group.end(), [](const Turn* t) {
    return t->command == Command::version_remind;
  });
  std::vector<Course> all;
  do {
    Course course{order, {}};
    courses_from(state, group, order, 0, true, course, all, alive);
    if (remind_overlaps) courses_from(state, group, order, 0, false, course, all, alive);
  } while (std::next_permutation(order.begin(), order.end()));
  return all;
}

// Whether a version seen is the one an outcome names: any SemVer version
// fits a version only the tool knows.
// Where the sentinel's writer names such a version, the one it wrote is the
// tool's (`bound`), and a block names the same.
bool version_fits(const std::string& seen, const std::string& named, const std::optional<std::string>& bound = {}) {
  if (named != kAnyVersion) return seen == named;
  return bound ? seen == *bound : parse_version(seen).has_value();
}

// The version the sentinel holds now, as a strict reader reads it.
std::optional<std::string> top_version(const std::optional<std::string>& bytes) {
  const std::optional<TopObject> object = bytes ? read_strict(*bytes) : std::nullopt;
  const TopMember* member = object ? object->only("version") : nullptr;
  if (member == nullptr || member->kind != ValueKind::string) return std::nullopt;
  return member->text;
}

std::string lowered(std::string text) {
  // Changes A to Z alone, whatever the locale, and leaves the bytes of UTF-8 text untouched.
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  return text;
}

// What is wrong with one run for the outcome, or nothing.
std::optional<Mismatch> run_fault(const Outcome& outcome, const RunSeen& run) {
  using Exit = Outcome::Exit;
  const bool exit_ok = outcome.exit == Exit::any || (outcome.exit == Exit::zero && run.exit_code == 0) ||
                       (outcome.exit == Exit::one && run.exit_code == 1) ||
                       (outcome.exit == Exit::failure && run.exit_code && *run.exit_code != 0);
  if (!exit_ok) {
    const char* wanted = outcome.exit == Exit::zero ? "exit 0" : outcome.exit == Exit::one ? "exit 1" : "a failure exit";
    return Mismatch{"exit", std::string("expected ") + wanted + ", got " + run.status + "; stderr: " +
                                run.stderr_text.substr(0, 200), run.status};
  }
  if (outcome.quiet && !run.quiet) {
    return Mismatch{"stdout", "expected a quiet stdout, got: " + run.stdout_text.substr(0, 200), "stdout"};
  }
  if (outcome.semver_on_stderr && lowered(run.stderr_text).find("semver") == std::string::npos) {
    return Mismatch{"stderr", "expected \"semver\" on stderr, got: " + run.stderr_text.substr(0, 200), "stderr"};
  }
  return std::nullopt;
}

// Whether the text, as it stands or as a JSON string holds it, is still in
// the rewritten sentinel beside its version.
bool keeps_text(std::string bytes, const std::string& version, const std::string& text) {
  if (text.empty()) return false;
  const std::string value = json_string(version);
  if (const std::size_t at = bytes.find(value); at != std::string::npos) bytes.erase(at, value.size());
  const std::string escaped = json_string(text);
  return bytes.find(text) != std::string::npos || bytes.find(escaped.substr(1, escaped.size() - 2)) != std::string::npos;
}

bool sentinel_holds(const std::optional<std::string>& bytes, const Outcome& writer) {
  if (!bytes) return false;
  const std::optional<TopObject> object = read_strict(*bytes);
  const TopMember* member = object ? object->only("version") : nullptr;
  if (member == nullptr || member->kind != ValueKind::string || !version_fits(member->text, writer.version)) {
    return false;
  }
  if (keeps_text(*bytes, member->text, writer.old_text_gone)) return false;
  return !writer.compact || bytes->find("\"version\":\"" + member->text + "\"") != std::string::npos;
}

bool effect_fits(const Course& course, const std::optional<std::string>& sentinel_before, const EffectSeen& seen) {
  // The sentinel: as the last outcome that writes it leaves it.
  const Outcome* writer = nullptr;
  for (const Outcome& o : course.outcomes) {
    if (o.sentinel == Outcome::Sentinel::holds) writer = &o;
  }
  if (writer == nullptr ? seen.sentinel != sentinel_before
                        : !sentinel_holds(seen.sentinel, *writer)) {
    return false;
  }
  const std::optional<std::string> bound =
      writer != nullptr && writer->version == kAnyVersion ? top_version(seen.sentinel) : std::nullopt;
  // The rows: exactly the deliveries, in any pairing.
  std::vector<BlockRead> rows;
  for (const RowSeen& row : seen.new_rows) rows.push_back(read_block(row.body));
  std::vector<bool> used(rows.size(), false);
  std::size_t deliveries = 0;
  for (const Outcome& o : course.outcomes) {
    if (!o.delivery) continue;
    ++deliveries;
    bool found = false;
    for (std::size_t i = 0; i < rows.size() && !found; ++i) {
      const Delivery& d = *o.delivery;
      if (!used[i] && seen.new_rows[i].perch == d.perch && rows[i].old_version == d.old_version &&
          version_fits(rows[i].new_version, d.new_version, bound) && rows[i].new_version != d.old_version && (!d.steps || rows[i].steps == *d.steps)) {
        used[i] = found = true;
      }
    }
    if (!found) return false;
  }
  if (deliveries != rows.size()) return false;
  if (!seen.new_markers.empty()) {
    return std::any_of(course.outcomes.begin(), course.outcomes.end(), [](const Outcome& o) { return o.marker_allowed; });
  }
  return true;
}

std::string cut(const std::string& text) {
  if (text.size() <= kShownSentinel) return text;
  // A 200-byte text shows its first 120 bytes and a note for the other 80, which keeps the very
  // long versions out of the messages.
  return text.substr(0, kShownSentinel) + toolkit::more_bytes_note(text.size() - kShownSentinel);
}

// A version an outcome names, in words.
std::string named(const std::string& version) { return version == kAnyVersion ? "its built-in version" : cut(version); }

std::string describe_course(const Course& course) {
  std::string out;
  for (const Outcome& o : course.outcomes) {
    if (!out.empty()) out += ", then ";
    out += describe(o);
  }
  return out;
}

}  // namespace

std::string describe(const Outcome& o) {
  std::string out;
  if (o.exit == Outcome::Exit::one) out = o.semver_on_stderr ? "exit 1 with \"semver\" on stderr, " : "exit 1, ";
  if (o.exit == Outcome::Exit::failure) out = "a failure exit, ";
  if (o.delivery) {
    out += "one block " + cut(o.delivery->old_version) + " → " + named(o.delivery->new_version) + " in " +
           o.delivery->perch;
    if (o.delivery->steps) out += " (step count " + std::to_string(*o.delivery->steps) + ")";
  } else {
    out += "no block";
  }
  if (o.sentinel != Outcome::Sentinel::holds) return out + ", the sentinel unchanged";
  out += ", the sentinel holding " + named(o.version);
  if (!o.old_text_gone.empty()) out += " and no longer " + cut(o.old_text_gone);
  return out;
}

std::string describe(const EffectSeen& seen, const std::optional<std::string>& sentinel_before) {
  std::string out;
  if (seen.new_rows.empty()) out = "no block";
  for (const RowSeen& row : seen.new_rows) {
    if (!out.empty()) out += " and ";
    const BlockRead read = read_block(row.body);
    out += "one block " + cut(read.old_version) + " → " + cut(read.new_version) + " in " + row.perch +
           " (step count " + std::to_string(read.steps) + ")";
  }
  if (seen.sentinel == sentinel_before) {
    out += ", the sentinel unchanged";
  } else {
    out += seen.sentinel ? ", the sentinel now " + cut(*seen.sentinel) : ", no sentinel";
  }
  for (const std::string& perch : seen.new_markers) out += ", a .more-done in " + perch;
  return out;
}

std::optional<Mismatch> judge(const State& before, const std::vector<const Turn*>& group,
                              const std::vector<RunSeen>& runs, const EffectSeen& seen, const Liveness& alive) {
  for (const RowSeen& row : seen.new_rows) {
    if (!row.text) {
      return Mismatch{"block",
                      "the block in " + row.perch + " is not stored as TEXT in UTF-8, the one form a body is read in: " +
                          cut(row.body),
                      "not TEXT"};
    }
    if (!row.newest) {
      return Mismatch{"block",
                      "the block in " + row.perch + " is not the newest row of its spool (a row there before has an id "
                      "as great), so the newest version-change row, the one a reader of the block reads, is not it: " +
                          cut(row.body),
                      "not the newest"};
    }
    const BlockRead read = read_block(row.body);
    if (read.fault) {
      return Mismatch{"block", "the block in " + row.perch + " holds " + *read.fault + ": " + cut(row.body), *read.fault};
    }
  }
  // A directory or a FIFO has no text: the runner reads none there.
  const bool has_text = before.home.sentinel_kind != FileKind::directory && before.home.sentinel_kind != FileKind::fifo;
  const std::optional<std::string> sentinel_before =
      before.home.sentinel && has_text ? std::optional<std::string>(before.home.sentinel->bytes()) : std::nullopt;
  const std::vector<Course> all = courses(before, group, alive);
  std::optional<Mismatch> run_mismatch;
  for (const Course& course : all) {
    if (!effect_fits(course, sentinel_before, seen)) continue;
    std::optional<Mismatch> fault;
    for (std::size_t i = 0; i < course.order.size() && !fault; ++i) {
      fault = run_fault(course.outcomes[i], runs[course.order[i]]);
    }
    if (!fault) return std::nullopt;
    if (!run_mismatch) run_mismatch = fault;
  }
  if (run_mismatch) return run_mismatch;
  std::vector<std::string> expected;
  for (const Course& course : all) {
    std::string text = describe_course(course);
    if (std::find(expected.begin(), expected.end(), text) == expected.end()) expected.push_back(std::move(text));
  }
  std::string text = "expected ";
  for (std::size_t i = 0; i < expected.size() && i < 4; ++i) text += (i ? " or " : "") + expected[i];
  if (expected.size() > 4) text += " or " + std::to_string(expected.size() - 4) + " more";
  // A marker counts only beside a block, where it is a fault of its own;
  // beside none it comes and goes with the psyche perches shrinking drops.
  std::string way = std::to_string(seen.new_rows.size()) + " rows, ";
  if (!seen.new_rows.empty()) way += std::to_string(seen.new_markers.size()) + " markers, ";
  way += "the sentinel ";
  way += seen.sentinel == sentinel_before ? "unchanged" : seen.sentinel ? "rewritten" : "gone";
  return Mismatch{"effect", text + "; got " + describe(seen, sentinel_before), way};
}

// Gathers the perches over all courses, without repeats and in the order first met. A perch listed
// here may receive a block, but need not.
std::vector<std::string> delivery_perches(const State& before, const std::vector<const Turn*>& group,
                                          const Liveness& alive) {
  std::vector<std::string> perches;
  for (const Course& course : courses(before, group, alive)) {
    for (const Outcome& o : course.outcomes) {
      if (o.delivery && std::find(perches.begin(), perches.end(), o.delivery->perch) == perches.end()) {
        perches.push_back(o.delivery->perch);
      }
    }
  }
  return perches;
}

State observed_state(State before, const EffectSeen& seen) { return observed_state(std::move(before), seen, FileKind::file); }

State observed_state(State before, const EffectSeen& seen, FileKind sentinel_kind) {
  before.home.sentinel_kind = sentinel_kind;
  if (seen.sentinel) {
    JsonText now;
    now.raw = *seen.sentinel;
    before.home.sentinel = std::move(now);
  } else if (sentinel_kind == FileKind::directory || sentinel_kind == FileKind::fifo) {
    before.home.sentinel = JsonText{};  // still standing there, with no text
    before.home.sentinel->raw = "";
  } else {
    before.home.sentinel.reset();
  }
  for (const RowSeen& row : seen.new_rows) {
    const BlockRead read = read_block(row.body);
    before.queued[row.perch].push_back({read.old_version, read.new_version});
  }
  return before;
}

}  // namespace model
