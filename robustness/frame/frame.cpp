#include "robustness/frame/frame.h"

#include <algorithm>
#include <optional>

#include "fixtures/file_io.h"
#include "fixtures/sentinel.h"
#include "robustness/frame/own_files_watch.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSpoolName = "spool.db";

const EntryState* state_at(const TreeSnapshot& snapshot, const fs::path& path) {
  const auto it = snapshot.find(path);
  return it == snapshot.end() ? nullptr : &it->second;
}

// What differs between two states of one path, in words.
std::string aspects(const EntryState& before, const EntryState& after) {
  if (before.type != after.type) return "type";
  std::vector<std::string> words;
  if (before.perms != after.perms) words.emplace_back("mode");
  if (before.uid != after.uid || before.gid != after.gid) words.emplace_back("owner");
  if (before.size != after.size || before.digest != after.digest) words.emplace_back("content");
  if (before.link_target != after.link_target) words.emplace_back("link target");
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

struct Change {
  fs::path path;
  const EntryState* before = nullptr;  // null: created
  const EntryState* after = nullptr;   // null: removed
};

std::vector<Change> changes_between(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::vector<Change> changes;
  for (const auto& [path, state] : after) {
    const EntryState* old = state_at(before, path);
    if (old == nullptr || !(*old == state)) changes.push_back({path, old, &state});
  }
  for (const auto& [path, state] : before) {
    if (!after.contains(path)) changes.push_back({path, &state, nullptr});
  }
  std::ranges::sort(changes, {}, &Change::path);
  return changes;
}

std::string change_text(const Change& change, const std::string& shown_path) {
  if (change.before == nullptr) return "created: " + shown_path;
  if (change.after == nullptr) return "removed: " + shown_path;
  return "changed: " + shown_path + " (" + aspects(*change.before, *change.after) + ")";
}

// What the run was allowed to change, as the home's messages say it.
std::string may_change(const FrameRules& rules) {
  std::vector<std::string> parts;
  if (rules.sentinel != SentinelMay::stay) parts.emplace_back("the sentinel");
  if (rules.spools.size() == 1) parts.emplace_back("the perch's spool");
  if (rules.spools.size() > 1) parts.emplace_back("the perches' spools");
  if (!rules.markers.empty()) parts.emplace_back("the echo commune's marker");
  if (parts.empty()) return "nothing in the home may change";
  std::string text = "only " + parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text + " may change";
}

bool contains(const std::vector<fs::path>& paths, const fs::path& path) {
  return std::ranges::find(paths, path) != paths.end();
}

// One run's view of the home: which path is which.
class HomeRules {
 public:
  HomeRules(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after, const FrameRules& rules)
      : home_(scope.home), before_(before), after_(after), rules_(rules) {
    for (const fs::path& spool : rules.spools) perches_.push_back(spool.parent_path());
  }

  // Covered by a rule of its own: the sentinel, a matched spool and its
  // SQLite files, a marker.
  bool is_named(const fs::path& path) const {
    return path == sentinel() || contains(rules_.spools, path) || is_spool_file(path) || contains(rules_.markers, path);
  }

  bool allowed(const Change& change) const {
    const fs::path& path = change.path;
    if (path == home_) {
      return rules_.home_may_be_made && (change.before == nullptr || change.before->type != fs::file_type::directory) &&
             change.after != nullptr && change.after->type == fs::file_type::directory;
    }
    if (path == sentinel()) return sentinel_allowed(change);
    if (contains(rules_.spools, path)) return spool_allowed(change);
    if (is_spool_file(path) || contains(rules_.markers, path)) return true;
    if (is_tools_own(path)) return true;
    if (change.before != nullptr || !rules_.new_own_files) return false;
    return may_hold_new_files(path.parent_path()) || is_file_beside_perches(change);
  }

  std::string violation(const Change& change) const {
    const std::string shown = change.path == home_ ? std::string("the home itself") : change.path.lexically_relative(home_).native();
    if (change.before == nullptr && !rules_.new_own_files && !is_named(change.path)) {
      return "a further turn with the same input must create no path in the home; " + change_text(change, shown);
    }
    return may_change(rules_) + "; " + change_text(change, shown);
  }

 private:
  fs::path sentinel() const { return home_ / fixtures::kSentinelName; }

  bool is_spool_file(const fs::path& path) const {
    return std::ranges::any_of(rules_.spools, [&](const fs::path& spool) {
      return path.parent_path() == spool.parent_path() &&
             path.filename().native().starts_with(spool.filename().native() + "-");
    });
  }

  bool sentinel_allowed(const Change& change) const {
    if (rules_.sentinel == SentinelMay::stay) return false;
    const bool was_file = change.before == nullptr || change.before->type == fs::file_type::regular ||
                          change.before->type == fs::file_type::symlink;
    if (!was_file) return false;
    if (change.after == nullptr) return rules_.sentinel == SentinelMay::be_anything;
    return change.after->type == fs::file_type::regular;
  }

  // Rows are judged apart; here only what the file became.
  bool spool_allowed(const Change& change) const {
    const bool was_database = change.before == nullptr || before_.spools.contains(change.path);
    return was_database && change.after != nullptr && change.after->type == fs::file_type::regular;
  }

  bool is_tools_own(const fs::path& path) const {
    for (fs::path at = path; at != home_ && at.has_relative_path(); at = at.parent_path()) {
      if (rules_.tools_own.contains(at)) return true;
    }
    return false;
  }

  // A file of the tool's own directly in `veskery` (a lock over all the
  // perches, say); never a directory there, which would stand as a perch.
  bool is_file_beside_perches(const Change& change) const {
    return change.path.parent_path() == home_ / "veskery" && change.after != nullptr &&
           change.after->type == fs::file_type::regular;
  }

  // The home, a matched perch, or a directory that the tool made (in this
  // run or before); never `veskery`, another perch or a directory of the host.
  bool may_hold_new_files(const fs::path& dir) const {
    if (dir == home_ || contains(perches_, dir) || is_tools_own(dir)) return true;
    if (state_at(before_.home, dir) != nullptr) return false;
    return state_at(after_.home, dir) != nullptr && dir.has_relative_path() && may_hold_new_files(dir.parent_path());
  }

  const fs::path& home_;
  const FrameSnapshot& before_;
  const FrameSnapshot& after_;
  const FrameRules& rules_;
  std::vector<fs::path> perches_;
};

std::string shown_spool(const FrameScope& scope, const fs::path& spool) {
  return spool.lexically_relative(scope.home).native();
}

// A row reduced to the columns it had before, by their place afterwards.
std::string projected(const std::vector<std::string>& row, const std::vector<std::size_t>& cells) {
  std::string key;
  for (const std::size_t cell : cells) key += std::to_string(row[cell].size()) + ':' + row[cell];
  return key;
}

// The first way in which a table lost a row it had, or absent.
std::optional<std::string> lost_row(const std::string& name, const TableRows& before, const TableRows& after) {
  if (before.rowid != after.rowid) return "table " + name + " rebuilt";
  const std::size_t offset = before.rowid ? 1 : 0;
  std::vector<std::size_t> old_cells;  // where each cell of an old row stands in a new one
  std::vector<std::size_t> new_cells;
  if (before.rowid) {
    old_cells.push_back(0);
    new_cells.push_back(0);
  }
  for (std::size_t i = 0; i < before.columns.size(); ++i) {
    const auto at = std::ranges::find(after.columns, before.columns[i]);
    if (at == after.columns.end()) return "table " + name + " lost its column " + before.columns[i];
    old_cells.push_back(i + offset);
    new_cells.push_back(static_cast<std::size_t>(at - after.columns.begin()) + offset);
  }
  std::multiset<std::string> kept;
  for (const std::vector<std::string>& row : after.rows) kept.insert(projected(row, new_cells));
  for (const std::vector<std::string>& row : before.rows) {
    const auto found = kept.find(projected(row, old_cells));
    if (found == kept.end()) {
      const std::string which = before.rowid ? "the row of rowid " + row[0].substr(row[0].find(':') + 1) : "a row";
      return "table " + name + ": " + which + " changed or went";
    }
    kept.erase(found);
  }
  return std::nullopt;
}

void spool_violations(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after,
                      const FrameRules& rules, std::vector<std::string>& lines) {
  constexpr std::string_view kRows = "rows already in the spool must stay as they were; changed: ";
  for (const fs::path& spool : rules.spools) {
    const auto old = before.spools.find(spool);
    if (old == before.spools.end()) continue;
    const auto now = after.spools.find(spool);
    if (now == after.spools.end()) {
      // A spool that is gone was reported as removed.
      if (after.home.contains(spool)) lines.push_back(std::string(kRows) + shown_spool(scope, spool) + " (no longer a database)");
      continue;
    }
    for (const auto& [name, table] : old->second) {
      const auto kept = now->second.find(name);
      std::optional<std::string> lost =
          kept == now->second.end() ? std::optional<std::string>("table " + name + " went") : lost_row(name, table, kept->second);
      if (lost) lines.push_back(std::string(kRows) + shown_spool(scope, spool) + " (" + *lost + ")");
    }
  }
}

}  // namespace

FrameSnapshot frame_snapshot(const FrameScope& scope) {
  FrameSnapshot snapshot;
  const ContentReader content = [&](const fs::path& path) -> std::optional<std::string> {
    const std::string name = path.filename().native();
    if (name == kSpoolName) {
      if (std::optional<SpoolTables> tables = spool_tables(path)) {
        std::string text = tables_text(*tables);
        snapshot.spools.emplace(path, std::move(*tables));
        return text;
      }
    } else if (name.starts_with(std::string(kSpoolName) + "-")) {
      return std::nullopt;  // SQLite's own, and its locks may live there
    }
    return fixtures::read_whole_file(path);
  };
  snapshot.home = snapshot_tree(scope.home, fs::path(), content);
  for (const fs::path& dir : scope.outside) snapshot.outside.merge(snapshot_tree(dir, scope.home));
  return snapshot;
}

std::vector<std::string> frame_violations(const FrameScope& scope, const FrameSnapshot& before,
                                          const FrameSnapshot& after, const FrameRules& rules) {
  std::vector<std::string> lines;
  for (const Change& change : changes_between(before.outside, after.outside)) {
    if (std::ranges::any_of(rules.tools_trees, [&](const fs::path& dir) { return is_within(change.path, dir); })) continue;
    lines.push_back("nothing outside the home may change; " + change_text(change, change.path.native()));
  }
  const HomeRules home(scope, before, after, rules);
  for (const Change& change : changes_between(before.home, after.home)) {
    if (!home.allowed(change)) lines.push_back(home.violation(change));
  }
  spool_violations(scope, before, after, rules, lines);
  return lines;
}

std::set<fs::path> tools_new_paths(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after,
                                   const FrameRules& rules) {
  const HomeRules home(scope, before, after, rules);
  std::set<fs::path> made;
  for (const auto& [path, state] : after.home) {
    if (!before.home.contains(path) && !home.is_named(path)) made.insert(path);
  }
  return made;
}

}  // namespace robustness
