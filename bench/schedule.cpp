#include "bench/schedule.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <numeric>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One untimed set-up and one timed run; the wall time of both together.
double run_once(Figure& figure, bool keep) {
  const auto start = Clock::now();
  try {
    if (figure.prepare) figure.prepare();
    double seconds = figure.spawn.run_timed();
    if (keep) figure.samples.push_back(seconds);
  } catch (const std::exception& e) {
    figure.problem = e.what();
  }
  return since(start);
}

// What the figures' runs cost so far, set-up included: the mean, since a
// run that waits on the disk can take many times the median, and the mean
// is what the runs take together.
struct Costs {
  explicit Costs(std::size_t figures) : spent(figures, 0), runs(figures, 0) {}
  void add(std::size_t i, double seconds) {
    spent[i] += seconds;
    ++runs[i];
  }
  std::vector<double> means() const {
    std::vector<double> mean(spent.size(), 0);
    for (std::size_t i = 0; i < spent.size(); ++i) mean[i] = runs[i] ? spent[i] / static_cast<double>(runs[i]) : 0;
    return mean;
  }
  std::vector<double> spent;
  std::vector<std::size_t> runs;
};

// The planned runs in interleaved rounds until they are made or the
// deadline passes. Costs learns every run.
void run_rounds(std::vector<Figure>& figures, const std::vector<std::size_t>& runs, Clock::time_point deadline,
                Costs& costs) {
  const std::size_t rounds = runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
  for (std::size_t round = 0; round < rounds && Clock::now() < deadline; ++round) {
    for (std::size_t i : round_order(figures, round)) {
      if (figures[i].problem.empty() && runs_in_round(round, runs[i], rounds)) costs.add(i, run_once(figures[i], true));
    }
  }
}

}  // namespace

bool runs_in_round(std::size_t round, std::size_t runs, std::size_t rounds) {
  return (round + 1) * runs / rounds > round * runs / rounds;
}

std::vector<std::size_t> round_order(const std::vector<Figure>& figures, std::size_t round) {
  std::vector<std::size_t> order(figures.size());
  std::iota(order.begin(), order.end(), 0);
  if (round % 2 == 0) return order;
  for (std::size_t i = 0; i + 1 < figures.size(); ++i) {
    const Figure& a = figures[i];
    const Figure& b = figures[i + 1];
    if (a.role == Role::tool && b.role == Role::limit && a.path == b.path && a.perches == b.perches) {
      std::swap(order[i], order[i + 1]);
      ++i;
    }
  }
  return order;
}

std::vector<std::size_t> plan_runs(const std::vector<Figure>& figures, const std::vector<double>& cost,
                                   const std::vector<std::size_t>& done, double seconds,
                                   const ScheduleOptions& options) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].problem.empty() && done[i] < options.max_runs) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&cost](std::size_t a, std::size_t b) { return cost[a] < cost[b]; });
  std::vector<std::size_t> runs(figures.size(), 0);
  double left = seconds;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    const double most = static_cast<double>(options.max_runs - done[i]);
    const double least = done[i] < options.min_runs ? static_cast<double>(options.min_runs - done[i]) : 0;
    const double share = std::max(left, 0.0) / static_cast<double>(order.size() - k);
    const double affordable = cost[i] > 0 ? share / cost[i] : most;
    runs[i] = static_cast<std::size_t>(std::clamp(affordable, std::min(least, most), most));
    left -= cost[i] * static_cast<double>(runs[i]);
  }
  return runs;
}

double run_interleaved(std::vector<Figure>& figures, const ScheduleOptions& options) {
  // The first runs are cold (page cache); they only teach the costs.
  Costs warmup(figures.size());
  for (std::size_t w = 0; w < options.warmup_runs; ++w) {
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].problem.empty()) warmup.add(i, run_once(figures[i], false));
    }
  }
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.budget_seconds));
  Costs costs(figures.size());
  std::vector<double> cost = warmup.means();
  // A pass whose plan is too small to be worth a round ends the timing.
  for (;;) {
    const double left = options.budget_seconds - since(start);
    if (left <= 0) break;
    std::vector<std::size_t> runs = plan_runs(figures, cost, costs.runs, left, options);
    if (std::accumulate(runs.begin(), runs.end(), std::size_t{0}) == 0) break;
    run_rounds(figures, runs, deadline, costs);
    const std::vector<double> measured = costs.means();
    for (std::size_t i = 0; i < cost.size(); ++i) {
      if (costs.runs[i] > 0) cost[i] = measured[i];
    }
  }
  return since(start);
}

}  // namespace bench
