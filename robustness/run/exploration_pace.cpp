#include "robustness/run/exploration_pace.h"

#include <cstdio>

#include "suite/case_context.h"

namespace robustness {

namespace {

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

double per(double amount, double seconds) { return seconds > 0 ? amount / seconds : 0; }

}  // namespace

ExplorationPace::ExplorationPace() noexcept
    : start_(std::chrono::steady_clock::now()), tool_seconds_at_start_(suite::case_tool_seconds()) {}

std::string ExplorationPace::text(std::size_t homes, std::size_t turns) const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double tool = suite::case_tool_seconds() - tool_seconds_at_start_;
  const double turns_done = static_cast<double>(turns);
  std::string out = std::to_string(homes) + " homes and " + std::to_string(turns) + " turns in " +
                    format("%.3f", wall) + " s (" + format("%.1f", per(static_cast<double>(homes), wall)) +
                    " homes/s, " + format("%.1f", per(turns_done, wall)) + " turns/s), " + format("%.3f", tool) +
                    " s of it in the tool (" + format("%.1f", wall > 0 ? 100 * tool / wall : 0) + "%)";
  if (turns == 0 || tool <= 0) return out;
  return out + ": " + format("%.2f", 1000 * (wall - tool) / turns_done) + " ms around the tool's " +
         format("%.2f", 1000 * tool / turns_done) + " ms a turn (" + format("%.2f", (wall - tool) / tool) + "×)";
}

void ExplorationPace::report(std::size_t homes, std::size_t turns) const { suite::note_time_report(text(homes, turns)); }

}  // namespace robustness
