#pragma once
// One measured figure: a prepared child, the untimed set-up before each of
// its runs, and the wall times of the runs.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bench/prepared_spawn.h"

namespace bench {

struct Figure {
  std::string name;
  std::size_t perches = 0;         // the perch count of a hook-idle figure, else 0
  std::function<void()> prepare;   // untimed, before every run; may be empty
  PreparedSpawn spawn;
  std::string problem;             // why the figure has no numbers, when it has none
  std::vector<double> samples;     // seconds
};

}  // namespace bench
