#pragma once
// What the tool runner tells the harness about the running case's tool runs,
// and what it asks of it. Each run ends as a record (its rendered text), which
// the harness shows after a failed case's captured output, after a passing
// one's only with --show-output, and at once under --nocapture. Under
// --keep-failed each run also leaves its replay material (see replay.h).
// Outside a case (a tool run of the suite's own tests or benchmarks) records
// and replay material are dropped.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/replay.h"

namespace suite {

// The process environment as it is now, NAME=VALUE.
std::vector<std::string> current_environment();

// The suite's own environment, as it was when the harness
// started, which a run's environment is shown against; outside a harness run
// the environment as it is now.
std::vector<std::string> suite_environment();

// Called just before a run starts; the run's number in its case, from 1.
// Under --keep-failed the case's current home is copied aside first.
std::size_t tool_run_starting();

// True when tool_run_ended wants the replay material.
bool replay_wanted();

// The run's record, and its replay material when replay_wanted() (else null).
void tool_run_ended(std::string record, const ReplayRun* replay);

// The case's home directories as they come and go (HomeDir calls these).
void note_home_created(const std::filesystem::path& home);
void note_home_released(const std::filesystem::path& home);

}  // namespace suite
