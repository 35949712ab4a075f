/*
 * Times an exploration by difference: wall clock and the suite's running tool-seconds counter are
 * read at the start and subtracted from later readings. A WaitedGroup adds its share to a
 * WaitedTurns when it is destroyed, and ExplorationPace reads that same object by reference. Its
 * figures go through pace_text into the time report, and parse_pace_text turns such a line back
 * into figures. The wording in pace_text and the pattern in parse_pace_text therefore have to
 * change together.
 */
#include "robustness/run/exploration_pace.h"

#include <regex>

#include "suite/case_context.h"
#include "toolkit/number_text.h"

namespace robustness {

namespace {

using Clock = std::chrono::steady_clock;
using toolkit::number_text;

double per(double amount, double seconds) { return seconds > 0 ? amount / seconds : 0; }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string turns_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " turn" : " turns"); }

}  // namespace

// A group that is not counted is stored as a null pointer, which makes the destructor do nothing,
// so callers can make one for every group.
WaitedGroup::WaitedGroup(WaitedTurns* waited, bool counted, std::size_t turns) noexcept
    : waited_(counted ? waited : nullptr),
      turns_(turns),
      start_(Clock::now()),
      tool_seconds_at_start_(suite::case_tool_seconds()) {}

// The sums are added to, not set, so groups that follow one another accumulate. The WaitedTurns
// pointed to must outlive this object.
WaitedGroup::~WaitedGroup() {
  if (waited_ == nullptr) return;
  waited_->turns += turns_;
  waited_->wall_seconds += seconds_since(start_);
  waited_->tool_seconds += suite::case_tool_seconds() - tool_seconds_at_start_;
}

// Takes the waited part off both totals before dividing. With 4.136 s wall, 3.518 s tool and one
// waited turn of 247 (3.009 s and 3.006 s), 1.127 s less 0.512 s is 0.615 s over 246 turns, or
// 2.50 ms.
double PaceFigures::around_ms_a_turn() const {
  const std::size_t n = turns_timed();
  return n == 0 ? 0 : 1000 * ((wall_seconds - waited.wall_seconds) - (tool_seconds - waited.tool_seconds)) / n;
}

double PaceFigures::tool_ms_a_turn() const {
  const std::size_t n = turns_timed();
  return n == 0 ? 0 : 1000 * (tool_seconds - waited.tool_seconds) / n;
}

// Both conditions are needed: past them tool_ms_a_turn is above zero, so the division is defined.
std::optional<double> PaceFigures::around_over_tool() const {
  if (turns_timed() == 0 || tool_seconds - waited.tool_seconds <= 0) return std::nullopt;
  return around_ms_a_turn() / tool_ms_a_turn();
}

std::string pace_text(const PaceFigures& f) {
  const double turns = static_cast<double>(f.turns);
  std::string out = std::to_string(f.homes) + " homes and " + std::to_string(f.turns) + " turns in " +
                    number_text("%.3f", f.wall_seconds) + " s (" +
                    number_text("%.1f", per(static_cast<double>(f.homes), f.wall_seconds)) + " homes/s, " +
                    number_text("%.1f", per(turns, f.wall_seconds)) + " turns/s), " +
                    number_text("%.3f", f.tool_seconds) + " s of it in the tool (" +
                    number_text("%.1f", f.wall_seconds > 0 ? 100 * f.tool_seconds / f.wall_seconds : 0) + "%)";
  if (f.waited.turns > 0) {
    out += "; leaving out " + turns_text(f.waited.turns) + " on a held-open standard input (" +
           number_text("%.3f", f.waited.wall_seconds) + " s, " + number_text("%.3f", f.waited.tool_seconds) +
           " s in the tool)";
  }
  // Without a ratio the line ends after the totals; the parser does not read the part a turn, so
  // it accepts both forms.
  const std::optional<double> ratio = f.around_over_tool();
  if (!ratio) return out;
  return out + ": " + number_text("%.2f", f.around_ms_a_turn()) + " ms around the tool's " +
         number_text("%.2f", f.tool_ms_a_turn()) + " ms a turn (" + number_text("%.2f", *ratio) + "×)";
}

std::optional<PaceFigures> parse_pace_text(std::string_view text) {
  static const std::regex line(
      R"(([0-9]+) homes and ([0-9]+) turns in ([0-9.]+) s \([^)]*\), ([0-9.]+) s of it in the tool \([^)]*\))"
      R"((?:; leaving out ([0-9]+) turns? on a held-open standard input \(([0-9.]+) s, ([0-9.]+) s in the tool\))?)");
  std::match_results<std::string_view::const_iterator> m;
  // The match must begin at the first character of the text, while whatever follows it is ignored.
  if (!std::regex_search(text.begin(), text.end(), m, line, std::regex_constants::match_continuous)) {
    return std::nullopt;
  }
  PaceFigures f{std::stoul(m[1].str()), std::stoul(m[2].str()), std::stod(m[3].str()), std::stod(m[4].str()), {}};
  // The "leaving out" clause is optional as a whole: its three numbers match together or not at
  // all, and without it the waited figures stay zero.
  if (m[5].matched) f.waited = {std::stoul(m[5].str()), std::stod(m[6].str()), std::stod(m[7].str())};
  return f;
}

ExplorationPace::ExplorationPace(const WaitedTurns& waited) noexcept
    : waited_(waited),
      waited_at_start_(waited),
      start_(Clock::now()),
      tool_seconds_at_start_(suite::case_tool_seconds()) {}

// Only what was added to the waited turns since the start counts: 2 then and 3 now give 1. A group
// still open is not in it yet.
PaceFigures ExplorationPace::figures(std::size_t homes, std::size_t turns) const {
  return {homes, turns, seconds_since(start_), suite::case_tool_seconds() - tool_seconds_at_start_,
          {waited_.turns - waited_at_start_.turns, waited_.wall_seconds - waited_at_start_.wall_seconds,
           waited_.tool_seconds - waited_at_start_.tool_seconds}};
}

void ExplorationPace::report(std::size_t homes, std::size_t turns) const {
  suite::note_time_report(pace_text(figures(homes, turns)));
}

}  // namespace robustness
