#pragma once
// The tool's contract as a model: given the home as a turn finds it and the
// turn's command, every outcome a tool that follows the contract may give.
// Where the contract leaves a choice to the tool (a doubtful JSON text, a
// perch whose owner is gone, a version too long to record, how many steps
// lie between versions no fixture fixes), each choice is one more allowed
// outcome, so that such a tool never fails. Nothing here runs a tool.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/home.h"

namespace model {

// Whether a process id names a live process (the runner asks the system).
using Liveness = std::function<bool(std::uint64_t pid)>;

struct Queued {
  std::string old_version, new_version;
  bool operator==(const Queued&) const = default;
};

// What the model has read of the descriptors it judges by, by their bytes
// (contract.cpp): judging a group reads the same descriptors for every
// order of its turns, every outcome and every reading of the payload, and
// some are hundreds of kilobytes.
struct ReadingMemo;

// The home as a turn finds it: as made, with the sentinel as it is now (in
// home.sentinel, raw) and the version-change rows each perch holds now.
struct State {
  Home home;
  std::map<std::string, std::vector<Queued>> queued;  // perch id -> rows, oldest first
  // Made when first needed and shared by the copies made after that; what
  // it holds depends on bytes alone, so a copy that changes its home still
  // reads right.
  mutable std::shared_ptr<ReadingMemo> memo = nullptr;
};

// The state the first turn finds: the home as made, and as queued the
// earlier rows of the tool its spools hold (a row of another sender is no
// version-change row, whatever its body says).
State initial_state(Home home);

struct Delivery {
  std::string perch;
  std::string old_version, new_version;
  std::optional<std::uint64_t> steps;  // set where the contract fixes the count
};

struct Outcome {
  std::optional<Delivery> delivery;
  enum class Sentinel { unchanged, holds } sentinel = Sentinel::unchanged;
  std::string version;   // what the sentinel holds afterwards
  bool compact = false;  // its text holds `"version":"V"`
  enum class Exit { zero, one, failure, any } exit = Exit::zero;
  bool quiet = true;     // stdout must be white space only
  bool semver_on_stderr = false;
  bool marker_allowed = false;  // a .more-done may appear
  // A version text the rewritten sentinel must no longer hold: the old,
  // unusable one of a first install (the sixteen ask it of one such text).
  std::string old_text_gone;
};

std::vector<Outcome> allowed(const State& state, const Turn& turn, const Liveness& alive);

// The perches a hook-idle turn may take for its session's, under any
// reading of its payload: the perches whose spool it may touch at all.
std::vector<std::string> session_perches(const State& state, const Turn& turn, const Liveness& alive);

// The state after `outcome`, as the next turn of a sequence finds it.
State after(State state, const Outcome& outcome);

// Versions longer than this a tool may decline to read or record.
inline constexpr std::size_t kLongVersion = 255;
// A sentinel or descriptor larger than this (hosts write some 200 bytes) a
// tool may decline to read.
inline constexpr std::size_t kLargeFile = 4096;

// A payload longer than this, far beyond any host's Stop-hook payload, a
// tool may take for none: a limit of its own (ours is 1 MiB, vesk/payload.h).
inline constexpr std::size_t kLongPayload = 64 * 1024;

// The version an outcome names where only the tool knows it (its built-in
// one): any SemVer version fits it.
inline constexpr const char* kAnyVersion = "*";

}  // namespace model
