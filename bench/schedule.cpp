#include "bench/schedule.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "bench/sample_stats.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// One untimed set-up and one timed run; the wall time of both together.
double run_once(Figure& figure, bool keep) {
  auto start = Clock::now();
  try {
    if (figure.prepare) figure.prepare();
    double seconds = figure.spawn.run_timed();
    if (keep) figure.samples.push_back(seconds);
  } catch (const std::exception& e) {
    figure.problem = e.what();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t planned_runs(double cost, double share, const ScheduleOptions& options) {
  double affordable = cost > 0 ? share / cost : static_cast<double>(options.max_runs);
  double runs = std::clamp(affordable, static_cast<double>(options.min_runs), static_cast<double>(options.max_runs));
  return static_cast<std::size_t>(runs);
}

}  // namespace

bool runs_in_round(std::size_t round, std::size_t runs, std::size_t rounds) {
  return (round + 1) * runs / rounds > round * runs / rounds;
}

void run_interleaved(std::vector<Figure>& figures, const ScheduleOptions& options) {
  // The first runs are cold (page cache, dynamic loader); the median of the
  // warm-up runs is the cost a run will have.
  std::vector<std::vector<double>> warmup(figures.size());
  for (std::size_t w = 0; w < options.warmup_runs; ++w) {
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].problem.empty()) warmup[i].push_back(run_once(figures[i], false));
    }
  }
  std::vector<double> cost(figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) cost[i] = summarise(warmup[i]).median;
  double share = options.budget_seconds / static_cast<double>(std::max<std::size_t>(figures.size(), 1));
  std::vector<std::size_t> runs(figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) runs[i] = planned_runs(cost[i], share, options);
  std::size_t rounds = figures.empty() ? 0 : *std::max_element(runs.begin(), runs.end());

  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].problem.empty() && runs_in_round(round, runs[i], rounds)) run_once(figures[i], true);
    }
  }
}

}  // namespace bench
