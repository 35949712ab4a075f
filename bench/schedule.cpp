#include "bench/schedule.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <numeric>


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

RoundPlan plan_rounds(std::vector<Figure>& figures, const ScheduleOptions& options) {
  // The first runs are cold (page cache). What a figure's runs take
  // together is their mean times their number, and a run that waits on the
  // disk can take many times the median: so the mean of the warm-up runs is
  // the cost a run will have.
  std::vector<std::vector<double>> warmup(figures.size());
  for (std::size_t w = 0; w < options.warmup_runs; ++w) {
    for (std::size_t i = 0; i < figures.size(); ++i) {
      if (figures[i].problem.empty()) warmup[i].push_back(run_once(figures[i], false));
    }
  }
  // Cheapest first, each figure gets an equal share of what the figures
  // before it left: the time a cheap figure does not need at its most runs
  // goes to the costly ones.
  std::vector<std::size_t> order;
  std::vector<double> cost(figures.size(), 0);
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (!figures[i].problem.empty()) continue;
    cost[i] = warmup[i].empty() ? 0 : std::accumulate(warmup[i].begin(), warmup[i].end(), 0.0) /
                                          static_cast<double>(warmup[i].size());
    order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&cost](std::size_t a, std::size_t b) { return cost[a] < cost[b]; });
  RoundPlan plan;
  plan.runs.assign(figures.size(), 0);
  double left = options.budget_seconds;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    const double share = std::max(left, 0.0) / static_cast<double>(order.size() - k);
    plan.runs[i] = planned_runs(cost[i], share, options);
    left -= cost[i] * static_cast<double>(plan.runs[i]);
    plan.seconds += cost[i] * static_cast<double>(plan.runs[i]);
  }
  plan.rounds = plan.runs.empty() ? 0 : *std::max_element(plan.runs.begin(), plan.runs.end());
  return plan;
}

void run_rounds(std::vector<Figure>& figures, const RoundPlan& plan) {
  for (std::size_t round = 0; round < plan.rounds; ++round) {
    for (std::size_t i : round_order(figures, round)) {
      if (figures[i].problem.empty() && runs_in_round(round, plan.runs[i], plan.rounds)) run_once(figures[i], true);
    }
  }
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

}  // namespace bench
