#include "robustness/run/exploration_pace.h"

#include <cstdio>

#include "suite/case_context.h"
#include "toolkit/number_text.h"

namespace robustness {

namespace {

using toolkit::number_text;

double per(double amount, double seconds) { return seconds > 0 ? amount / seconds : 0; }

}  // namespace

ExplorationPace::ExplorationPace() noexcept
    : start_(std::chrono::steady_clock::now()), tool_seconds_at_start_(suite::case_tool_seconds()) {}

std::string ExplorationPace::text(std::size_t homes, std::size_t turns) const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double tool = suite::case_tool_seconds() - tool_seconds_at_start_;
  const double turns_done = static_cast<double>(turns);
  std::string out = std::to_string(homes) + " homes and " + std::to_string(turns) + " turns in " +
                    number_text("%.3f", wall) + " s (" + number_text("%.1f", per(static_cast<double>(homes), wall)) +
                    " homes/s, " + number_text("%.1f", per(turns_done, wall)) + " turns/s), " + number_text("%.3f", tool) +
                    " s of it in the tool (" + number_text("%.1f", wall > 0 ? 100 * tool / wall : 0) + "%)";
  if (turns == 0 || tool <= 0) return out;
  return out + ": " + number_text("%.2f", 1000 * (wall - tool) / turns_done) + " ms around the tool's " +
         number_text("%.2f", 1000 * tool / turns_done) + " ms a turn (" + number_text("%.2f", (wall - tool) / tool) + "×)";
}

void ExplorationPace::report(std::size_t homes, std::size_t turns) const { suite::note_time_report(text(homes, turns)); }

}  // namespace robustness
