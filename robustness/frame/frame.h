#pragma once
// The frame of a tool run: everything the contract does not let that run
// change must stay as it was. Take a FrameSnapshot before the run and one
// after, and frame_violations gives what changed beyond the FrameRules, one
// readable line each, for example
//
//   only the sentinel and the perch's spool may change; changed: veskery/test-vesk/info.json (content)
//   nothing outside the home may change; created: /tmp/version_changelog-AbC/cwd/hook.log
//
// What a run may change:
//   - the sentinel, as the rules say (stay, be rewritten as a file, or, for a
//     run that was killed, also be left absent);
//   - the spools the rules name: rows appended to `messages`, every row
//     that was there identical in every column it had, no row added to a
//     table that is another program's; SQLite's own files beside them;
//   - the markers the rules name (the `.more-done` of an echo commune);
//   - files of the tool's own: new paths directly in the home, in a
//     matched perch, or below a directory the tool made, and whatever
//     earlier runs made (`tools_own`); with `new_own_files` false (a
//     further turn with the same input) no new path at all;
//   - nothing else in the home, the home itself included (type, mode,
//     owner, content, link target, extended attributes, file attributes),
//     and nothing outside it but below the rules' `tools_trees`;
//   - no link out: a file in the stage (the home or beside it, TMPDIR
//     too) whose link count exceeds its names in the stage is also a file
//     outside it. One that appears, or that changes, is a change outside,
//     whatever the rules let the run change at its path:
//       nothing outside the home may change; linked out: NAME is also "/elsewhere/file" (2 links, 1 in the stage)
//       nothing outside the home may change; written through a link out: NAME (content), also "/elsewhere/file"
//     The other name is looked for near the stage, within a bound; where
//     it is not found the message gives the inode instead. A link count
//     alone is never a change: a tool may link its own files in the stage.
// Spools are read through SQLite, never raw, so that no lock this process
// holds on one is lost.
//
// Each violation names its rule (judging/rule.h): a row of `messages` that
// changed or went breaks the contract, which has the tool append its row;
// a link out made or written through, a further turn's new path and every
// other change are rules of ours.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "robustness/frame/path_set.h"
#include "robustness/frame/spool_tables.h"
#include "robustness/frame/tree_snapshot.h"
#include "robustness/judging/rule.h"

namespace robustness {

// Where a run's frame is looked at: the home, and directories outside it
// that no other program writes while the tool runs (the home, where it lies
// in one of them, left out).
struct FrameScope {
  std::filesystem::path home;
  std::vector<std::filesystem::path> outside;
};

struct FrameSnapshot {
  TreeSnapshot home;
  std::vector<TreeSnapshot> outside;  // one for each of the scope's
  // Every `spool.db` in the home that SQLite reads as a database.
  std::map<std::filesystem::path, SpoolTables> spools;
};

FrameSnapshot frame_snapshot(const FrameScope& scope);

enum class SentinelMay {
  stay,          // byte for byte, mode and all
  be_rewritten,  // a regular file afterwards, where a file, a link or nothing stood
  be_anything,   // also gone (a run killed mid-way)
};

struct FrameRules {
  SentinelMay sentinel = SentinelMay::stay;
  // Where a FIFO or a directory stood at the sentinel's path, a rewritten
  // sentinel (a regular file) may replace it.
  bool sentinel_may_replace = false;
  // A `.more-done` in a perch is the echo commune's, never a file of the
  // tool's own: only those `markers` names may appear.
  bool markers_only_named = false;
  std::vector<std::filesystem::path> spools;   // absolute paths of matched perches' spools
  std::vector<std::filesystem::path> markers;  // absolute paths that may be created or rewritten
  PathSet tools_own;                           // made by the tool's earlier runs, relative to the home
  // More of them, not copied: the stage's record, which may hold a tool's
  // 200,000 files.
  const PathSet* more_own = nullptr;
  bool new_own_files = true;
  // A home that was not there may be made, as a directory (the tool's
  // home is where its sentinel goes).
  bool home_may_be_made = false;
  // Directories outside the home that are the tool's to change: the HOME
  // of a run without TAV_HOME, where its default home goes.
  std::vector<std::filesystem::path> tools_trees;
  // Directories outside the home that a link in the home leads to: a
  // change below one is a write through a link out of the home.
  std::vector<std::filesystem::path> links_out;
};

struct Violation {
  std::string text;  // "only the sentinel and the perch's spool may change; changed: …"
  Rule rule;
};

// What changed from `before` to `after` beyond `rules`; empty when the
// frame held. Outside changes first, then the home's in path order, then
// the spools' rows.
std::vector<Violation> frame_violations(const FrameScope& scope, const FrameSnapshot& before,
                                          const FrameSnapshot& after, const FrameRules& rules);

// The violations whose rules are judged (rule.h), the contract's first.
std::vector<Violation> judged_first(std::vector<Violation> lines);

// The paths the run created in the home that no rule names: the tool's own
// files, for `tools_own` of the runs after it (relative to the home).
PathSet tools_new_paths(const FrameScope& scope, const FrameSnapshot& before,
                                                const FrameSnapshot& after, const FrameRules& rules);

}  // namespace robustness
