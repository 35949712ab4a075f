#pragma once
// One measured figure: a prepared child, the untimed set-up before each of
// its runs, and the wall times of the runs.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bench/prepared_spawn.h"

namespace bench {

// floor: the static C program every figure is divided by. reference: other
// programs that do no work (the C++ runtime's cost). tool: a run of vesk.
// limit: the static C program that does only the work one hook-idle path
// cannot avoid, the yardstick of the tool figure with its path and perches.
// python: the plain Python hook (plain_python_hook.py) taking the same path,
// what a user would write instead of the tool.
enum class Role { floor, reference, tool, limit, python };

struct Figure {
  std::string name;
  Role role = Role::reference;
  std::string path;                // the hook-idle path, shared by a tool figure and its limit; else empty
  std::size_t perches = 0;         // the perch count of a hook-idle figure, else 0
  std::function<void()> prepare;   // untimed, before every run; may be empty
  PreparedSpawn spawn;
  std::string problem;             // why the figure has no numbers, when it has none
  std::vector<double> samples;     // seconds
};

}  // namespace bench
