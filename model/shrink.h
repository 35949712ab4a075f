#pragma once
// Shrinking a failing example: perches, turns, members, leftovers and odd
// texts are taken away or made plain, one at a time, as long as the
// example still fails; what is left is the smallest failing example this
// greedy search finds within `budget` attempts.

#include <cstddef>
#include <functional>

#include "model/home.h"

namespace model {

using StillFails = std::function<bool(const Example&)>;

Example shrink(Example example, const StillFails& still_fails, std::size_t budget);

// Every one-step simplification of `example`, simplest first.
std::vector<Example> simplifications(const Example& example);

}  // namespace model
