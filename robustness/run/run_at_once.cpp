#include "robustness/run/run_at_once.h"

#include <barrier>
#include <exception>
#include <optional>
#include <thread>

#include "robustness/judging/expectation.h"
#include "runner/orphan_reaper.h"
#include "runner/run.h"
#include "tool/run.h"

namespace robustness {

namespace {

// What each of the runs keeps of a stream: well over what a message shows,
// and small enough that 32 floods at once cost the suite little memory.
constexpr std::size_t kKeptBytesEach = std::size_t{64} << 10;

}  // namespace

std::vector<runner::ToolOutput> run_at_once(const std::vector<Launch>& launches) {
  std::vector<runner::ToolOutput> outputs(launches.size());
  std::vector<std::exception_ptr> failures(launches.size());
  std::barrier start(static_cast<std::ptrdiff_t>(launches.size()));
  const std::optional<Input> input = current_input() ? std::optional<Input>(*current_input()) : std::nullopt;
  const Rule& end_rule = RunEndRule::current();
  {
    const runner::OverlappingRuns overlapping;  // goes after the runners are joined
    std::vector<std::jthread> runners;
    runners.reserve(launches.size());
    for (std::size_t i = 0; i < launches.size(); ++i) {
      try {
        runners.emplace_back([&, i] {
          std::optional<InputScope> scope;
          if (input) scope.emplace(*input);
          const RunEndRule ending(end_rule);
          start.arrive_and_wait();
          try {
            outputs[i] = with_input([&] {
              return tool::run(launches[i].command, launches[i].failure_message, tool::run_time_limit(), nullptr,
                               kKeptBytesEach);
            });
          } catch (...) {
            failures[i] = std::current_exception();
          }
        });
      } catch (...) {
        // No thread for this run and those after it: their places at the
        // barrier are given up, so the runners started already are released
        // and can be joined.
        for (std::size_t missing = i; missing < launches.size(); ++missing) start.arrive_and_drop();
        throw;
      }
    }
  }  // every runner joined
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return outputs;
}

}  // namespace robustness
