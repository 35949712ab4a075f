/*
 * Compares the state of a home and of the directories around it before and after a tool run, and
 * lists what the run was not allowed to change. frame_snapshot records the trees and, while it
 * walks the home, the tables of its spools. frame_violations puts the differences through separate
 * judges that add to one list: paths outside, links out, the home's paths by way of HomeRules, and
 * the spools' rows. Both snapshots have to come from the same scope, because the outside trees are
 * paired by index. tools_new_paths uses HomeRules again to find the files that later runs may
 * treat as the tool's own.
 */
#include "robustness/frame/frame.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "fixtures/file_io.h"
#include "fixtures/sentinel.h"
#include "robustness/frame/content_digest.h"
#include "robustness/frame/home_places.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSpoolName = "spool.db";

// What differs between two states of one path, in words.
std::string aspects(const EntryState& before, const EntryState& after) {
  // A change of type hides every other difference, since the two states then describe different
  // kinds of entry.
  if (before.type != after.type) return "type";
  std::vector<std::string> words;
  if (before.mode != after.mode) words.emplace_back("mode");
  if (before.uid != after.uid || before.gid != after.gid) words.emplace_back("owner");
  // The types are equal from here on, so the later state speaks for both.
  const bool is_link = after.type == fs::file_type::symlink;
  if (before.size != after.size || (!is_link && before.digest != after.digest)) words.emplace_back("content");
  if (is_link && before.digest != after.digest) words.emplace_back("link target");
  if (before.xattrs != after.xattrs) words.emplace_back("extended attributes");
  if (before.flags != after.flags || before.attributes != after.attributes) words.emplace_back("file attributes");
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

std::string change_text(const TreeChange& change, const std::string& shown_path) {
  const std::string text = std::string(change.what()) + ": " + shown_path;
  // A path that was created or removed has only one state, so there is nothing to compare.
  if (change.before == nullptr || change.after == nullptr) return text;
  return text + " (" + aspects(*change.before, *change.after) + ")";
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
  // The last part is joined by "and", those before it by commas: three parts give "only the
  // sentinel, the perch's spool and the echo commune's marker may change".
  for (std::size_t i = 1; i < parts.size(); ++i) text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text + " may change";
}

bool contains(const std::vector<fs::path>& paths, const fs::path& path) {
  return std::ranges::find(paths, path) != paths.end();
}

// One run's view of the home: which path is which.
class HomeRules {
 public:
  // Keeps references to the scope's home, both snapshots and the rules, so all of them have to
  // outlive this object.
  HomeRules(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after, const FrameRules& rules)
      : home_(scope.home), before_(before), after_(after), rules_(rules) {
    // A perch counts as matched when the rules name a spool directly in it; new files are allowed
    // there.
    for (const fs::path& spool : rules.spools) perches_.push_back(spool.parent_path());
  }

  // Covered by a rule of its own: the sentinel, a matched spool and its
  // SQLite files, a marker.
  bool is_named(const fs::path& path) const {
    return path == sentinel() || contains(rules_.spools, path) || is_spool_file(path) || contains(rules_.markers, path);
  }

  // The first test that fits decides, so the order matters: paths with a rule of their own come
  // before the tool's own files. A spool that an earlier run made is therefore still judged as a
  // spool, and does not pass merely because it is in the tool's record.
  bool allowed(const TreeChange& change) const {
    const fs::path& path = change.path;
    // The home itself may only become a directory where none stood. If it was a directory before,
    // any change to it, such as its mode, is refused.
    if (path == home_) {
      return rules_.home_may_be_made && (change.before == nullptr || change.before->type != fs::file_type::directory) &&
             change.after != nullptr && change.after->type == fs::file_type::directory;
    }
    if (path == sentinel()) return sentinel_allowed(change);
    if (contains(rules_.spools, path)) return spool_allowed(change);
    if (is_spool_file(path) || contains(rules_.markers, path)) return true;
    // Has to come before the test for the tool's own files, or a marker recorded from an earlier
    // run would pass. Two parents up from veskery/test-vesk/.more-done is veskery, so only markers
    // directly in a perch are meant.
    if (rules_.markers_only_named && path.filename() == ".more-done" &&
        path.parent_path().parent_path() == home_ / "veskery") {
      return false;
    }
    // Whatever happens to a recorded path is allowed, its removal too, even when new_own_files is
    // false.
    if (is_tools_own(path)) return true;
    // Only newly created paths get past this line: one that stood before and matched nothing above
    // belongs to the host.
    if (change.before != nullptr || !rules_.new_own_files) return false;
    return may_hold_new_files(path.parent_path()) || is_file_beside_perches(change, home_);
  }

  Violation violation(const TreeChange& change) const {
    const std::string shown = change.path == home_ ? std::string("the home itself") : change.path.lexically_relative(home_).native();
    // A new path gets the rule on further turns only if no other rule names it. A sentinel created
    // where it had to stay absent is reported by the general message below.
    if (change.before == nullptr && !rules_.new_own_files && !is_named(change.path)) {
      return {"a further turn with the same input must create no path in the home; " + change_text(change, shown),
              ours::kBoundedOwnFiles};
    }
    return {may_change(rules_) + "; " + change_text(change, shown), ours::kNothingElseChanges};
  }

 private:
  fs::path sentinel() const { return home_ / fixtures::kSentinelName; }

  bool is_spool_file(const fs::path& path) const {
    return std::ranges::any_of(rules_.spools, [&](const fs::path& spool) {
      // The dash keeps the match to names such as spool.db-wal and spool.db-journal; a file called
      // spool.db2 is not covered.
      return path.parent_path() == spool.parent_path() &&
             path.filename().native().starts_with(spool.filename().native() + "-");
    });
  }

  bool sentinel_allowed(const TreeChange& change) const {
    if (rules_.sentinel == SentinelMay::stay) return false;
    // An absent sentinel counts as a file here, so creating one and rewriting one are judged
    // alike. A link counts too, because the tool may put a regular file in its place.
    const bool was_file = change.before == nullptr || change.before->type == fs::file_type::regular ||
                          change.before->type == fs::file_type::symlink;
    // A FIFO or a directory stood here. Even be_anything does not let it go without a regular file
    // in its place.
    if (!was_file) return rules_.sentinel_may_replace && change.after != nullptr && change.after->type == fs::file_type::regular;
    if (change.after == nullptr) return rules_.sentinel == SentinelMay::be_anything;
    // What is left at the path has to be a regular file: a link that stays a link but gets a new
    // target is refused.
    return change.after->type == fs::file_type::regular;
  }

  // Rows are judged apart; here only what the file became.
  bool spool_allowed(const TreeChange& change) const {
    // A spool that could not be read as a database before has to stay exactly as it was; the tool
    // may append only to a real one, or create one where nothing stood.
    const bool was_database = change.before == nullptr || before_.spools.contains(change.path);
    return was_database && change.after != nullptr && change.after->type == fs::file_type::regular;
  }

  bool is_tools_own(const fs::path& path) const {
    // Climbs from the path towards the home, so one recorded directory covers everything below it.
    // With "cache" recorded, cache/a/b is found at the third step. The second condition ends the
    // climb at the root for a path that does not lie in the home.
    for (fs::path at = path; at != home_ && at.has_relative_path(); at = at.parent_path()) {
      const fs::path relative = at.lexically_relative(home_);
      if (rules_.tools_own.contains(relative) || (rules_.more_own != nullptr && rules_.more_own->contains(relative))) {
        return true;
      }
    }
    return false;
  }

  // The home, a matched perch, or a directory that the tool made (in this
  // run or before); never `veskery`, another perch or a directory of the host.
  bool may_hold_new_files(const fs::path& dir) const {
    if (dir == home_ || contains(perches_, dir) || is_tools_own(dir)) return true;
    // This directory stood before the run and is none of those accepted above, so it is the
    // host's.
    if (before_.home.find(dir) != nullptr) return false;
    // A directory made in this run is judged by the one that holds it. For x/y/file with x and y
    // both new, the climb reaches the home and passes; for a new directory in an unmatched perch
    // it stops at that perch, which stood before, and fails.
    return after_.home.find(dir) != nullptr && dir.has_relative_path() && may_hold_new_files(dir.parent_path());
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
  // Each cell is preceded by its length, so that different rows cannot give the same key: "ab",
  // "c" becomes "2:ab1:c" and "a", "bc" becomes "1:a2:bc", where plain joining would make both
  // "abc".
  for (const std::size_t cell : cells) key += std::to_string(row[cell].size()) + ':' + row[cell];
  return key;
}

// The first way in which a table lost a row it had, or absent.
std::optional<std::string> lost_row(const std::string& name, const TableRows& before, const TableRows& after) {
  if (before.rowid != after.rowid) return "table " + name + " rebuilt";
  // With a rowid, cell 0 of each row holds it and the columns begin at cell 1.
  const std::size_t offset = before.rowid ? 1 : 0;
  std::vector<std::size_t> old_cells;  // where each cell of an old row stands in a new one
  std::vector<std::size_t> new_cells;
  if (before.rowid) {
    old_cells.push_back(0);
    new_cells.push_back(0);
  }
  // Columns are matched by name, so added or reordered ones do no harm. With a rowid, columns a, b
  // before and b, a, c afterwards give the old cells 0, 1, 2 and the new cells 0, 2, 1.
  for (std::size_t i = 0; i < before.columns.size(); ++i) {
    const auto at = std::ranges::find(after.columns, before.columns[i]);
    if (at == after.columns.end()) return "table " + name + " lost its column " + before.columns[i];
    old_cells.push_back(i + offset);
    new_cells.push_back(static_cast<std::size_t>(at - after.columns.begin()) + offset);
  }
  // A multiset, because equal rows count: two identical rows before need two afterwards.
  std::multiset<std::string> kept;
  for (const std::vector<std::string>& row : after.rows) kept.insert(projected(row, new_cells));
  for (const std::vector<std::string>& row : before.rows) {
    const auto found = kept.find(projected(row, old_cells));
    if (found == kept.end()) {
      // Shows what follows the first colon of the rowid's cell. Without a colon, npos + 1 wraps to
      // 0 and the whole cell is shown.
      const std::string which = before.rowid ? "the row of rowid " + row[0].substr(row[0].find(':') + 1) : "a row";
      return "table " + name + ": " + which + " changed or went";
    }
    // Erasing by iterator takes out one row; erasing by key would take out all its equals, and the
    // next duplicate would seem lost.
    kept.erase(found);
  }
  return std::nullopt;
}

// The contract has the tool append its row to `messages`: a row there that
// changed breaks it; any other table is the spool's other programs', ours.
const Rule& rule_of_table(const std::string& name) { return name == "messages" ? kContract : ours::kNothingElseChanges; }

void spool_violations(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after,
                      const FrameRules& rules, std::vector<Violation>& lines) {
  constexpr std::string_view kRows = "rows already in the spool must stay as they were; changed: ";
  for (const fs::path& spool : rules.spools) {
    const auto old = before.spools.find(spool);
    // A spool that was absent or no database before had no rows to keep.
    if (old == before.spools.end()) continue;
    const auto now = after.spools.find(spool);
    if (now == after.spools.end()) {
      // A spool that is gone was reported as removed.
      if (after.home.contains(spool)) {
        lines.push_back({std::string(kRows) + shown_spool(scope, spool) + " (no longer a database)", kContract});
      }
      continue;
    }
    for (const auto& [name, table] : old->second) {
      const auto kept = now->second.find(name);
      std::optional<std::string> lost =
          kept == now->second.end() ? std::optional<std::string>("table " + name + " went") : lost_row(name, table, kept->second);
      // lost_row stops at the first loss, so a table adds at most one line however many rows went.
      if (lost) lines.push_back({std::string(kRows) + shown_spool(scope, spool) + " (" + *lost + ")", rule_of_table(name)});
    }
  }
}

// Names in the stage of each inode that has more than one link, by device
// and inode.
using NameCounts = std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t>;

// Directories are left out because on many file systems their link count grows with their
// subdirectories.
bool may_be_linked(const EntryState& state) { return state.type != fs::file_type::directory && state.links > 1; }

NameCounts names_in_stage(const FrameSnapshot& snapshot) {
  NameCounts counts;
  const auto count = [&](const TreeSnapshot& tree) {
    for (const auto& [path, state] : tree) {
      // The device is part of the key, since inode numbers are unique only within one file system.
      if (may_be_linked(state)) ++counts[{state.device, state.inode}];
    }
  };
  count(snapshot.home);
  // A file linked between the home and a directory beside it has both names counted. The outside
  // directories must not overlap: a name counted twice could hide a link that leads out.
  for (const TreeSnapshot& tree : snapshot.outside) count(tree);
  return counts;
}

std::uint32_t names_of(const EntryState& state, const NameCounts& counts) {
  const auto it = counts.find({state.device, state.inode});
  return it == counts.end() ? 0 : it->second;
}

bool is_link_out(const EntryState& state, const NameCounts& counts) {
  // With 3 links and 2 names in the stage, one name lies elsewhere; with 2 and 2, none does.
  return may_be_linked(state) && state.links > names_of(state, counts);
}

// How far the search for a link's other name goes: enough for the
// directories around the stage, bounded so that a failing case ends soon.
constexpr std::size_t kSearchedEntries = 200'000;

// Another name of the inode outside the stage, looked for in the directory
// that holds the stage, then in each one above it, on the same file
// system; absent when the bound is reached first.
std::optional<fs::path> other_name(const FrameScope& scope, const EntryState& state) {
  const fs::path stage = scope.outside.empty() ? scope.home : scope.outside.front();
  // Counts over all the directories together and is not reset on the way up, so the whole search
  // is bounded.
  std::size_t searched = 0;
  fs::path done;  // the directory searched last, not searched again
  for (fs::path dir = stage.parent_path(); searched < kSearchedEntries; dir = dir.parent_path()) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end && searched < kSearchedEntries; it.increment(ec)) {
      ++searched;
      const fs::path& path = it->path();
      struct stat st {};
      // lstat does not follow symbolic links, so a symbolic link to the file is not mistaken for
      // another name of it. An entry that vanished meanwhile is passed over.
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // The stage's own names are already counted, the directory below was searched in the round
        // before, and a hard link cannot cross to another device.
        if (path == stage || path == done || st.st_dev != state.device) it.disable_recursion_pending();
      } else if (st.st_dev == state.device && st.st_ino == state.inode) {
        return path;
      }
    }
    // The parent of the root is the root again, so without this the loop would go round there
    // until the bound.
    if (!dir.has_relative_path()) break;
    done = dir;
  }
  return std::nullopt;
}

std::string other_name_text(const FrameScope& scope, const EntryState& state) {
  if (const std::optional<fs::path> name = other_name(scope, state)) return name->native();
  return "inode " + std::to_string(state.inode) + " of device " + std::to_string(major(state.device)) + ":" +
         std::to_string(minor(state.device)) + ", not found near the stage";
}

// Links out that the run made or wrote through, in the home and beside it.
void link_out_violations(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after,
                         std::vector<Violation>& lines) {
  const NameCounts names_before = names_in_stage(before);
  const NameCounts names_after = names_in_stage(after);
  const auto judge = [&](const TreeSnapshot& tree, const TreeSnapshot* old_tree, bool in_home) {
    for (const auto& [path, state] : tree) {
      if (!is_link_out(state, names_after)) continue;
      const EntryState* old = old_tree != nullptr ? old_tree->find(path) : nullptr;
      // The link is an old one only if the same inode stood at this path and already had a name
      // outside. If a file had both its 2 names in the stage and the run moved one out, it was no
      // link out before and is reported as newly made.
      const bool was_out = old != nullptr && old->device == state.device && old->inode == state.inode &&
                           is_link_out(*old, names_before);
      // A link out that the host had set up and the run left alone is no violation.
      if (was_out && *old == state) continue;
      const std::string shown = in_home ? path.lexically_relative(scope.home).native() : path.native();
      const std::string counted = std::to_string(state.links) + " links, " +
                                  std::to_string(names_of(state, names_after)) + " in the stage";
      if (was_out) {
        lines.push_back({"nothing outside the home may change; written through a link out: " + shown + " (" +
                             aspects(*old, state) + "), also " + other_name_text(scope, state),
                         ours::kNoWriteThroughLinkOut});
      } else {
        lines.push_back({"nothing outside the home may change; linked out: " + shown + " is also " +
                             other_name_text(scope, state) + " (" + counted + ")",
                         ours::kNoWriteThroughLinkOut});
      }
    }
  };
  judge(after.home, &before.home, true);
  for (std::size_t i = 0; i < after.outside.size(); ++i) {
    judge(after.outside[i], i < before.outside.size() ? &before.outside[i] : nullptr, false);
  }
}

}  // namespace

FrameSnapshot frame_snapshot(const FrameScope& scope) {
  FrameSnapshot snapshot;
  // Besides giving the content, this fills snapshot.spools as the home is walked, so the spools
  // are complete only once snapshot_tree has returned.
  const ContentReader content = [&](const FileAt& file) -> std::optional<FileContent> {
    const fs::path& path = file.path;
    const std::string name = path.filename().native();
    if (name == kSpoolName) {
      if (std::optional<SpoolTables> tables = spool_tables(path)) {
        // The digest is of the tables' text, so a file that SQLite lays out anew with the same
        // tables does not count as changed. It has to be taken before the tables are moved away
        // below.
        const std::uint64_t digest = digest_of(tables_text(*tables));
        snapshot.spools.emplace(path, std::move(*tables));
        return FileContent{digest, 0};
      }
    } else if (name.starts_with(std::string(kSpoolName) + "-")) {
      return std::nullopt;  // SQLite's own, and its locks may live there
    }
    return raw_content(file);
  };
  // The empty path means that nothing is left out; the walks outside leave out the home, or its
  // files would be counted twice among the names in the stage.
  snapshot.home = snapshot_tree(scope.home, fs::path(), content);
  for (const fs::path& dir : scope.outside) snapshot.outside.push_back(snapshot_tree(dir, scope.home));
  return snapshot;
}

std::vector<Violation> frame_violations(const FrameScope& scope, const FrameSnapshot& before,
                                        const FrameSnapshot& after, const FrameRules& rules) {
  std::vector<Violation> lines;
  for (std::size_t i = 0; i < after.outside.size() && i < before.outside.size(); ++i) {
    TreeSnapshot::each_difference(before.outside[i], after.outside[i], [&](const TreeChange& change) {
      // Tested before links_out, so a path below directories of both kinds is the tool's to
      // change.
      if (std::ranges::any_of(rules.tools_trees, [&](const fs::path& dir) { return is_within(change.path, dir); })) return;
      if (std::ranges::any_of(rules.links_out, [&](const fs::path& dir) { return is_within(change.path, dir); })) {
        lines.push_back({"nothing outside the home may change; through a link out of the home, " +
                             change_text(change, change.path.native()),
                         ours::kNoWriteThroughLinkOut});
        return;
      }
      lines.push_back({"nothing outside the home may change; " + change_text(change, change.path.native()),
                       ours::kNothingElseChanges});
    });
  }
  link_out_violations(scope, before, after, lines);
  const HomeRules home(scope, before, after, rules);
  TreeSnapshot::each_difference(before.home, after.home, [&](const TreeChange& change) {
    if (!home.allowed(change)) lines.push_back(home.violation(change));
  });
  spool_violations(scope, before, after, rules, lines);
  return lines;
}

std::vector<Violation> judged_first(std::vector<Violation> lines) {
  std::erase_if(lines, [](const Violation& line) { return !judged(line.rule); });
  // A stable partition keeps the order in which the violations were found within each of the two
  // groups.
  std::ranges::stable_partition(lines, [](const Violation& line) { return !line.rule.of_ours(); });
  return lines;
}

PathSet tools_new_paths(const FrameScope& scope, const FrameSnapshot& before, const FrameSnapshot& after,
                        const FrameRules& rules) {
  const HomeRules home(scope, before, after, rules);
  PathSet made;
  for (const auto& [path, state] : after.home) {
    // Does not ask whether a path was allowed, so the result is fit for tools_own only after
    // frame_violations found nothing. The paths are made relative because is_tools_own looks them
    // up that way.
    if (!before.home.contains(path) && !home.is_named(path)) made.insert(path.lexically_relative(scope.home));
  }
  return made;
}

}  // namespace robustness
