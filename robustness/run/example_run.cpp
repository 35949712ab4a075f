#include "robustness/run/example_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "fixtures/changelog.h"
#include "fixtures/file_io.h"
#include "fixtures/perch_scan.h"
#include "fixtures/sentinel.h"
#include "model/judge.h"
#include "robustness/frame/frame_watch.h"
#include "robustness/judging/expectation.h"
#include "robustness/judging/rule.h"
#include "robustness/frame/spool_tables.h"
#include "robustness/inputs/odd_files.h"
#include "robustness/inputs/read_only.h"
#include "robustness/run/run_at_once.h"
#include "robustness/run/soak.h"
#include "robustness/judging/sentinel_check.h"
#include "robustness/stage/stage.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"
#include "runner/decode.h"
#include "runner/run.h"
#include "tool/run.h"
#include "tool/commands.h"
#include "toolkit/sqlite_handles.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kDeadOwner = 4194400;  // above Linux's largest pid_max
constexpr std::chrono::milliseconds kLeftBehind{1000};

// Where a perch's descriptor lies when its info.json is a link.
constexpr const char* kLinkedDescriptors = "linked";

bool alive(std::uint64_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Where CLAUDE_PLUGIN_ROOT points when the home's plug-in root lies apart.
fs::path plugin_root(const Stage& stage) { return stage.root() / "plugin"; }

// The name of the link TAV_HOME goes through, beside the home.
const char* home_link_name(model::HomePath path) {
  switch (path) {
    case model::HomePath::link: return "home-link";
    case model::HomePath::link_with_space: return "the home";
    case model::HomePath::link_not_ascii: return "hömé-ü";
    default: return nullptr;
  }
}

// Where a directory that is a link really lies: elsewhere in the home, or
// beside it in the watched root, out of the home.
fs::path link_target(const Stage& stage, model::LinkTo place, const fs::path& name) {
  return (place == model::LinkTo::in_home ? stage.home() / "linked-dirs" : stage.root() / "beside") / name;
}

fs::path real_veskery(const Stage& stage, const model::Home& home) {
  if (home.veskery_link == model::LinkTo::none) return stage.home() / "veskery";
  return link_target(stage, home.veskery_link, "veskery");
}

// The perch's directory where it really lies, through the links the home has.
fs::path real_perch_dir(const Stage& stage, const model::Home& home, const model::Perch& perch) {
  if (perch.directory_link == model::LinkTo::none) return real_veskery(stage, home) / perch.id;
  return link_target(stage, perch.directory_link, fs::path("perches") / perch.id);
}

// veskery and the perches that are links, each to its real directory.
void make_directory_links(const Stage& stage, const model::Home& home) {
  const fs::path veskery = stage.home() / "veskery";
  if (home.veskery_link != model::LinkTo::none) {
    const fs::path target = link_target(stage, home.veskery_link, "veskery");
    fixtures::create_directories(target);
    make_symlink(target.lexically_relative(stage.home()), veskery);
  }
  for (const model::Perch& perch : home.perches) {
    if (perch.plain_file || perch.directory_link == model::LinkTo::none) continue;
    const fs::path target = real_perch_dir(stage, home, perch);
    fixtures::create_directories(target);
    fixtures::create_directories(real_veskery(stage, home));
    make_symlink(target.lexically_relative(real_veskery(stage, home)), veskery / perch.id);
  }
}

// The home's own directory name: with a space, not in ASCII, or the stage's.
std::string_view home_name(model::HomePath path) {
  switch (path) {
    case model::HomePath::named_with_space: return "the home";
    case model::HomePath::named_not_ascii: return "hömé-ü";
    default: return "home";
  }
}

// TAV_HOME as the home names it; a relative one is read from the watched root.
void name_the_home(const Stage& stage, const model::Home& home, runner::ToolCommand& command) {
  if (const char* link = home_link_name(home.path)) {
    command.env("TAV_HOME", stage.root() / link);
  } else if (home.path == model::HomePath::trailing_slash) {
    command.env("TAV_HOME", fs::path(stage.home().native() + "/"));
  } else if (home.path == model::HomePath::relative) {
    command.env("TAV_HOME", stage.home().lexically_relative(stage.root())).working_directory(stage.root());
  }
}

// Mode 000, for root too in name only: root reads it all the same, which
// the model allows. As another user the file would be one the suite could
// not judge either, so it stays readable and the model is told (false).
bool unreadable(const fs::path& file) {
  if (::geteuid() != 0) return false;
  fs::permissions(file, fs::perms::none);
  return true;
}

// The sentinel as its kind stands: the file, a link to its text in
// `linked/`, a directory with a file in it (so that no rename replaces
// it), a FIFO, a file of mode 000.
void write_sentinel_as(const fs::path& dir, model::Home& home) {
  const fs::path at = dir / fixtures::kSentinelName;
  switch (home.sentinel_kind) {
    case model::FileKind::link: {
      const fs::path target = dir / kLinkedDescriptors / fixtures::kSentinelName;
      fixtures::create_directories(target.parent_path());
      fixtures::write_whole_file(target, home.sentinel->bytes());
      make_symlink(fs::path(kLinkedDescriptors) / fixtures::kSentinelName, at);
      return;
    }
    case model::FileKind::directory:
      fixtures::create_directories(at);
      fixtures::write_whole_file(at / "inside", "");
      return;
    case model::FileKind::fifo:
      make_fifo(at);
      return;
    case model::FileKind::unreadable:
      fixtures::write_sentinel_raw(dir, home.sentinel->bytes());
      if (!unreadable(at)) home.sentinel_kind = model::FileKind::file;
      return;
    case model::FileKind::file:
      fixtures::write_sentinel_raw(dir, home.sentinel->bytes());
      return;
  }
}

// What stands at the sentinel's path, and its text where it is a file
// (through a link too); a FIFO is never opened, so that nothing waits on it.
std::pair<model::FileKind, std::optional<std::string>> sentinel_seen(const fs::path& home) {
  const fs::path at = home / fixtures::kSentinelName;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(at, ec);
  const fs::file_status target = fs::status(at, ec);
  if (fs::is_directory(target)) return {model::FileKind::directory, std::nullopt};
  if (fs::is_fifo(target)) return {model::FileKind::fifo, std::nullopt};
  model::FileKind kind = fs::is_symlink(link) ? model::FileKind::link : model::FileKind::file;
  if (kind == model::FileKind::file && fs::is_regular_file(target) && target.permissions() == fs::perms::none) {
    kind = model::FileKind::unreadable;
  }
  return {kind, fs::is_regular_file(target) ? sentinel_bytes(home) : std::nullopt};
}

// The home as written, with the perches made read-only; where the file
// system cannot make one so, it stays writable and the model is told.
// A perch's spool there before the first turn is one in the tool's own
// shape; where the tool makes none, the perch has none and the model is told.
void write_home(const Stage& stage, model::Home& home, std::vector<std::unique_ptr<ReadOnly>>& read_only,
                ToolShapedSpools& spools) {
  const fs::path& dir = stage.home();
  if (home.plugin_root_apart) fixtures::create_directories(plugin_root(stage), "the plug-in root");
  if (home.changelog) fixtures::write_changelog_text(home.plugin_root_apart ? plugin_root(stage) : dir, *home.changelog);
  if (!home.made) {
    fs::remove(dir);
    return;
  }
  if (const char* link = home_link_name(home.path)) make_symlink(dir.lexically_relative(stage.root()), stage.root() / link);
  if (home.sentinel) write_sentinel_as(dir, home);
  if (home.veskery_file) fixtures::write_whole_file(dir / "veskery", "not a directory\n");
  make_directory_links(stage, home);
  for (model::Perch& perch : home.perches) {
    const fs::path at = dir / "veskery" / perch.id;
    if (perch.plain_file) {
      fixtures::create_directories(at.parent_path());
      fixtures::write_whole_file(at, perch.descriptor ? perch.descriptor->bytes() : "");
      continue;
    }
    fixtures::create_directories(at);
    if (perch.ready) fixtures::write_whole_file(at / "ready", "");
    if (perch.descriptor && perch.linked) {
      // The descriptor itself lies elsewhere in the home, where no tool
      // looks for perches; only the link is in the perch.
      const fs::path target = dir / kLinkedDescriptors / "veskery" / perch.id / "info.json";
      fixtures::create_directories(target.parent_path());
      fixtures::write_whole_file(target, perch.descriptor->bytes());
      make_symlink(target.lexically_relative(real_perch_dir(stage, home, perch)), at / "info.json");
    } else if (perch.descriptor && perch.descriptor_kind == model::FileKind::directory) {
      fixtures::create_directories(at / "info.json" / "inside");
    } else if (perch.descriptor) {
      fixtures::write_whole_file(at / "info.json", perch.descriptor->bytes());
      if (perch.descriptor_kind == model::FileKind::unreadable && !unreadable(at / "info.json")) {
        perch.descriptor_kind = model::FileKind::file;
      }
    }
    if (perch.marker) fixtures::write_whole_file(at / ".more-done", "");
    if (!perch.spool.empty() && !spools.write(at / "spool.db", perch.spool)) perch.spool.clear();
  }
  for (model::Perch& perch : home.perches) {
    if (!perch.read_only) continue;
    try {
      read_only.push_back(std::make_unique<ReadOnly>(dir / "veskery" / perch.id));
    } catch (const toolkit::Failure&) {
      perch.read_only = false;
    }
  }
  for (const std::string& leftover : home.leftovers) {
    fixtures::write_whole_file(dir / leftover, leftover.find("lock") == std::string::npos ? "{\"version\":\"1.1" : "");
  }
}

// A row of a spool's `messages` as the contract reads one: its id, its
// sender and its body.
struct RowHeld {
  std::string cells;   // the three, each as its storage class and bytes: equal for equal rows
  std::string id;      // the id's cell
  bool tool = false;   // from version-change
  std::string body;
  bool text = true;    // the body of the TEXT storage class, in UTF-8
};

// The bytes of a cell of rows_of (frame/spool_tables.h): its storage
// class's digit, then for a value its size, ':' and its bytes.
std::string cell_bytes(const std::string& cell) {
  const std::size_t colon = cell.find(':');
  return colon == std::string::npos ? std::string() : cell.substr(colon + 1);
}

// Every row of the spool, in id order; none where it cannot be read. A
// FIFO or a directory standing there is never opened.
std::vector<RowHeld> rows_held(const fs::path& spool) {
  std::error_code ec;
  if (!fs::is_regular_file(spool, ec)) return {};
  int opened = SQLITE_OK;
  const toolkit::SqliteDb db = toolkit::open_db(spool, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return {};
  const auto rows = rows_of(db.get(), "SELECT id, from_id, body FROM messages ORDER BY id");
  if (!rows) return {};
  std::vector<RowHeld> held;
  for (const std::vector<std::string>& row : *rows) {
    RowHeld& r = held.emplace_back();
    r.cells = row[0] + row[1] + row[2];
    r.id = row[0];
    r.tool = row[1][0] == '0' + SQLITE_TEXT && cell_bytes(row[1]) == model::kToolSender;
    r.body = cell_bytes(row[2]);
    r.text = row[2][0] == '0' + SQLITE_TEXT && runner::is_valid_utf8(r.body);
  }
  return held;
}

struct PerchSeen {
  std::vector<RowHeld> rows;  // of every sender
  bool marker = false;
};

using HomeSeen = std::map<std::string, PerchSeen>;

// A perch the tool turned into a link is the frame's to judge, not a perch
// whose rows count; one the home made a link is read through it.
HomeSeen look(const fs::path& home, const model::Home& made) {
  HomeSeen seen;
  fixtures::for_each_perch_directory(home, [&](const fs::path& at) {
    std::error_code link_error;
    const bool made_a_link = std::ranges::any_of(made.perches, [&](const model::Perch& p) {
      return p.directory_link != model::LinkTo::none && p.id == at.filename().native();
    });
    if (!made_a_link && fs::is_symlink(at, link_error)) return;
    PerchSeen& perch = seen[at.filename().native()];
    perch.rows = rows_held(at / "spool.db");
    std::error_code marker_error;
    perch.marker = fs::exists(fs::symlink_status(at / ".more-done", marker_error));
  });
  return seen;
}

// The version-change rows a turn added, counted apart from the rows the
// spool held before it (of the tool too): a row is the spool's earlier one
// where all its cells are, and a new one is the newest where every earlier
// row comes before it in id order, with an id of its own.
std::optional<ExampleFailure> effect_of(const HomeSeen& before, const HomeSeen& after, model::EffectSeen& effect) {
  for (const auto& [perch, now] : after) {
    const auto was = before.find(perch);
    std::vector<bool> earlier(now.rows.size(), false);
    std::set<std::string> earlier_ids;
    std::size_t after_earlier = 0;  // the index past the last earlier row
    for (const RowHeld& old : was == before.end() ? std::vector<RowHeld>{} : was->second.rows) {
      std::size_t j = 0;
      while (j < now.rows.size() && (earlier[j] || now.rows[j].cells != old.cells)) ++j;
      if (j == now.rows.size()) {
        if (!old.tool) continue;  // another sender's row: the frame names it
        return ExampleFailure{0, "effect", "version-change rows vanished from " + perch, "rows vanished", false};
      }
      earlier[j] = true;
      earlier_ids.insert(old.id);
      after_earlier = std::max(after_earlier, j + 1);
    }
    for (std::size_t j = 0; j < now.rows.size(); ++j) {
      const RowHeld& row = now.rows[j];
      if (earlier[j] || !row.tool) continue;
      effect.new_rows.push_back({perch, row.body, row.text, j >= after_earlier && !earlier_ids.contains(row.id)});
    }
    if (now.marker && (was == before.end() || !was->second.marker)) effect.new_markers.push_back(perch);
  }
  return std::nullopt;
}

runner::ToolCommand command_at_home(const Stage& stage, const model::Turn& turn) {
  switch (turn.command) {
    case model::Command::version_remind: {
      runner::ToolCommand command = stage.remind_command(turn.argument);
      command.env("TAV_OVERRIDE_PKG_VERSION", std::string_view(turn.own_version));
      return command;
    }
    case model::Command::mistyped: {
      runner::ToolCommand command = tool::tool_command();
      command.arg(turn.word);
      for (const char* name : {"TAV_HOME", "CLAUDE_PLUGIN_ROOT", "HOME", "USERPROFILE"}) command.env(name, stage.home());
      command.env("TMPDIR", stage.tmp()).env("TAV_OVERRIDE_PKG_VERSION", std::string_view(turn.own_version));
      return command;
    }
    case model::Command::hook_idle:
      break;
  }
  runner::ToolCommand command = stage.hook_command();
  // What a hook leaves running gets a moment to finish (its marker, say)
  // before it is ended and the turn is judged.
  command.linger(kLeftBehind);
  command.env("TAV_OVERRIDE_PKG_VERSION", std::string_view(turn.own_version));
  if (turn.echo_commune) command.env("VESK_ECHO_COMMUNE", "1");
  command.payload(model::stdin_bytes(turn));
  return command;
}

runner::OutputEnd output_end(model::StreamEnd end) {
  if (end == model::StreamEnd::closed) return runner::OutputEnd::closed;
  return end == model::StreamEnd::reader_gone ? runner::OutputEnd::reader_gone : runner::OutputEnd::pipe;
}

// The turn's variables after the host's, and its streams as it has them.
void add_turn_inputs(runner::ToolCommand& command, const model::Turn& turn) {
  for (const model::Variable& v : turn.variables) {
    v.value ? command.env(v.name, std::string_view(*v.value)) : command.env_remove(v.name);
  }
  command.input_end(turn.input == model::StreamEnd::closed      ? runner::InputEnd::closed
                    : turn.input == model::StreamEnd::held_open ? runner::InputEnd::held_open
                                                                : runner::InputEnd::pipe);
  command.output_end(output_end(turn.output)).errors_end(output_end(turn.errors));
}

// Where HOME points in a turn without TAV_HOME that has a fresh directory
// there: beside the home in the watched root, and the tool's own.
fs::path user_home(const Stage& stage) { return stage.root() / "user"; }

// The turn's command, with the host's places as the home has them; without
// a home, its home variables removed.
runner::ToolCommand command_for(const Stage& stage, const model::Home& home, const model::Turn& turn) {
  runner::ToolCommand command = command_at_home(stage, turn);
  if (home.plugin_root_apart) command.env("CLAUDE_PLUGIN_ROOT", plugin_root(stage));
  if (home.user_home_apart) command.env("HOME", user_home(stage)).env("USERPROFILE", user_home(stage));
  // HOME unset would let a tool fall back to the user's real home from the
  // password database; a home below /dev/null can be neither read nor made,
  // by root neither.
  const fs::path user = turn.fresh_home ? user_home(stage) : fs::path("/dev/null");
  if (turn.no_home) {
    command.env_remove("TAV_HOME").env("HOME", user).env("USERPROFILE", user);
  } else if (turn.command != model::Command::mistyped) {
    name_the_home(stage, home, command);
  }
  add_turn_inputs(command, turn);
  return command;
}

// Makes the fresh HOME when a turn of the example runs with one.
void make_user_home(const Stage& stage, const model::Example& example) {
  if (!example.home.user_home_apart &&
      std::ranges::none_of(example.turns, [](const model::Turn& t) { return t.no_home && t.fresh_home; })) {
    return;
  }
  fixtures::create_directories(user_home(stage), "the turns' fresh HOME");
}

const char* failure_words(const model::Turn& turn) {
  return turn.command == model::Command::version_remind ? "vesk version-remind subprocess" : "vesk hook-idle subprocess";
}

std::vector<runner::ToolOutput> run_group(const Stage& stage, const model::Home& home,
                                       const std::vector<const model::Turn*>& group) {
  if (group.size() == 1) return {tool::run(command_for(stage, home, *group[0]), failure_words(*group[0]))};
  std::vector<Launch> launches;
  for (const model::Turn* turn : group) launches.push_back({command_for(stage, home, *turn), failure_words(*turn)});
  return run_at_once(launches);
}

// The perches an echo commune may mark: the psyche sibling `P-psyche` of
// a perch P. A marker in any other perch (one whose name merely extends a
// live perch's, say) is a rule of ours: the marker is the echo commune's,
// and the commune's only perch is the psyche one.
std::vector<std::string> echo_commune_perches(const model::Home& home) {
  std::vector<std::string> out;
  for (const model::Perch& perch : home.perches) {
    const std::string_view id = perch.id;
    if (!id.ends_with("-psyche")) continue;
    const std::string_view base = id.substr(0, id.size() - 7);
    if (std::ranges::any_of(home.perches, [&](const model::Perch& p) { return p.id == base; })) out.push_back(perch.id);
  }
  return out;
}

// What the group's runs may change beyond what the model judges: the
// spools of the session's perches and of those an allowed outcome queues
// into (in any order of the group), the .more-done of
// every perch, the sentinel unless no turn of the group may write it.
FrameRules group_rules(const Stage& stage, const model::State& state, const std::vector<const model::Turn*>& group) {
  FrameRules rules;
  rules.home_may_be_made = !state.home.made;
  // Once a turn had it as HOME, what the tool keeps there is its own.
  if (fs::exists(fs::symlink_status(user_home(stage)))) rules.tools_trees.push_back(user_home(stage));
  // A killed run's leftovers are a tool's own files, to reuse or remove.
  for (const std::string& leftover : state.home.leftovers) rules.tools_own.insert(leftover);
  rules.sentinel_may_replace = state.home.sentinel && (state.home.sentinel_kind == model::FileKind::fifo ||
                                                       state.home.sentinel_kind == model::FileKind::directory);
  // A sentinel that is a link may be written through it.
  if (state.home.sentinel && state.home.sentinel_kind == model::FileKind::link) {
    rules.tools_own.insert(fs::path(kLinkedDescriptors) / fixtures::kSentinelName);
  }
  std::vector<std::string> perches = model::delivery_perches(state, group, alive);
  for (const model::Turn* turn : group) {
    if (turn->command != model::Command::mistyped) rules.sentinel = SentinelMay::be_rewritten;
    // The session's perch may get a spool even when nothing is queued.
    for (std::string& perch : model::session_perches(state, *turn, alive)) {
      if (std::find(perches.begin(), perches.end(), perch) == perches.end()) perches.push_back(std::move(perch));
    }
  }
  const fs::path veskery = stage.home() / "veskery";
  // Reached through a link, a spool or marker lies where the link leads;
  // out of the home, a write there is one through a link out (ours).
  const auto real_dir = [&](const std::string& id) {
    const auto found = std::ranges::find(state.home.perches, id, &model::Perch::id);
    return found == state.home.perches.end() ? veskery / id : real_perch_dir(stage, state.home, *found);
  };
  const auto both = [&](std::vector<fs::path>& paths, const std::string& perch, const char* name) {
    paths.push_back(veskery / perch / name);
    if (real_dir(perch) != veskery / perch) paths.push_back(real_dir(perch) / name);
  };
  for (const std::string& perch : perches) both(rules.spools, perch, "spool.db");
  for (const std::string& perch : echo_commune_perches(state.home)) both(rules.markers, perch, ".more-done");
  rules.links_out.push_back(stage.root() / "beside");
  rules.markers_only_named = true;
  return rules;
}

// The frame's first judged line, and what kind of change it names
// ("created", "changed", "removed") under which rule, for shrinking to keep.
std::optional<ExampleFailure> frame_fault(std::vector<Violation> all) {
  const std::vector<Violation> lines = judged_first(std::move(all));
  if (lines.empty()) return std::nullopt;
  const std::string& first = lines.front().text;
  const std::size_t rule_end = first.find("; ");
  const std::size_t kind_end = first.find(':', rule_end == std::string::npos ? 0 : rule_end);
  std::string way = first.substr(0, kind_end);
  // The one rule of what may change, whichever spools and markers it lists
  // (a shrunk home has fewer of them): "may change; created".
  constexpr std::string_view kMayChange = " may change";
  if (rule_end != std::string::npos && rule_end >= kMayChange.size() &&
      first.compare(rule_end - kMayChange.size(), kMayChange.size(), kMayChange) == 0) {
    way = "may change" + way.substr(rule_end);
  }
  return ExampleFailure{0, "frame", violations_text(lines), way, false, violations_rules(lines)};
}

// How each run of the failing group ended, for a failure found while
// searching, whose runs are not recorded.
std::string endings(const std::vector<runner::ToolOutput>& outputs) {
  std::string out;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    out += (i ? "; " : " [") + std::string(outputs.size() > 1 ? "run " + std::to_string(i + 1) + ": " : "the run: ");
    out += outputs[i].status_text();
    if (outputs[i].stderr_total() > 0) out += ", stderr " + toolkit::quoted(outputs[i].stderr_text().substr(0, 200));
  }
  return out + "]";
}

bool waits_on_fifo(const model::Home& home) { return home.sentinel && home.sentinel_kind == model::FileKind::fifo; }

model::RunSeen run_seen(const runner::ToolOutput& output) {
  return {output.exit_code(), output.status_text(), output.stdout_quiet(), output.stdout_shown(), output.stderr_text()};
}

}  // namespace

std::optional<ExampleFailure> run_example(const model::Example& example, MachineWrites& machine,
                                          ToolShapedSpools& spools,
                                          const std::function<void(const ExampleFailure&)>& while_staged,
                                          WaitedTurns* waited) {
  const Stage stage(home_name(example.home.path));
  model::Home staged = example.home;
  std::vector<std::unique_ptr<ReadOnly>> read_only;  // released before the stage
  write_home(stage, staged, read_only, spools);
  model::State state = model::initial_state(std::move(staged));
  make_user_home(stage, example);
  const auto failed = [&](ExampleFailure failure) -> std::optional<ExampleFailure> {
    if (while_staged) while_staged(failure);
    return failure;
  };
  // Nothing writes the stage between one group's runs and the next (what a
  // run left is ended before it is judged), so what was seen after one
  // group is what the next starts from; a late write in between is then
  // the next group's change, not one that no snapshot sees.
  HomeSeen before = look(stage.home(), example.home);
  FrameSnapshot seen = frame_snapshot(stage.frame_scope());
  for (const auto& indices : model::turn_groups(example.turns)) {
    std::vector<const model::Turn*> group;
    for (std::size_t i : indices) group.push_back(&example.turns[i]);
    const std::size_t number = indices.front() + 1;
    const bool held_open = std::ranges::any_of(group, [](const model::Turn* t) {
      return t->input == model::StreamEnd::held_open;
    });
    const WaitedGroup timed_apart(waited, held_open, group.size());
    FrameWatch frame_watch(stage, group_rules(stage, state, group), machine, std::move(seen));
    std::vector<runner::ToolOutput> outputs;
    // A run that waits on a FIFO sentinel, or on a standard input whose
    // writer holds it open (a host writes its payload and closes the pipe),
    // breaks a rule of ours, not the contract's.
    const RunEndRule hang(waits_on_fifo(state.home) ? ours::kNoHangOnFifo
                          : held_open               ? ours::kNoHangOnHeldInput
                                                    : kContract);
    try {
      outputs = run_group(stage, example.home, group);
    } catch (const toolkit::Failure& failure) {
      const bool hung = is_time_out(failure.text());
      const Rule& rule = hung ? RunEndRule::current() : kContract;
      // A hang only a rule of ours forbids: the contract's rules alone judge
      // nothing of a run that never ended, and the example ends there.
      if (!judged(rule)) return std::nullopt;
      return failed({number, "run", failure.text() + rule_tag(rule), hung ? "timed out" : "not completed", hung, {rule}});
    }
    model::EffectSeen effect;
    model::FileKind sentinel_kind = model::FileKind::file;
    std::tie(sentinel_kind, effect.sentinel) = sentinel_seen(stage.home());
    HomeSeen after = look(stage.home(), example.home);
    if (auto vanished = effect_of(before, after, effect)) {
      vanished->turn = number;
      vanished->text += endings(outputs) + rule_tag(kContract);
      return failed(*vanished);
    }
    std::vector<model::RunSeen> runs;
    for (const runner::ToolOutput& output : outputs) runs.push_back(run_seen(output));
    const std::optional<model::Mismatch> mismatch = model::judge(state, group, runs, effect, alive);
    // The frame names a change as it is; the model's reading of the same
    // run may be wrong about what the tool meant, so the frame comes first.
    // Where both fail, the contract's rule is broken whatever the frame's.
    std::optional<ExampleFailure> frame = frame_fault(frame_watch.violations());
    // The contract's tag ends the text unless the frame's first line has it.
    const bool tag_at_end = !frame || (mismatch && frame->rules.front().of_ours());
    if (frame && mismatch) {
      frame->text += "; and the model: " + mismatch->text;
      frame->rules.insert(frame->rules.begin(), kContract);
    }
    if (!frame && mismatch) frame = ExampleFailure{0, mismatch->what, mismatch->text, mismatch->way, false};
    if (frame) {
      frame->turn = number;
      frame->text += endings(outputs) + (tag_at_end ? rule_tag(kContract) : std::string());
      return failed(*frame);
    }
    state = model::observed_state(std::move(state), effect, sentinel_kind);
    std::error_code ec;
    state.home.made = fs::is_directory(stage.home(), ec);
    before = std::move(after);
    seen = std::move(frame_watch).last_seen();
  }
  return std::nullopt;
}

model::Owners example_owners() { return {static_cast<std::uint64_t>(::getpid()), kDeadOwner}; }

}  // namespace robustness
