#pragma once
// Shrinking a failing example: perches, turns, members, leftovers and odd
// texts are taken away or made plain, one at a time, as long as the
// example still fails the same way. It ends when no move is left, when a
// candidate runs into the time limit (each further one would cost as
// much), when the attempts run out or when the caller's time is up; what
// is left is the smallest failing example this greedy search reached.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/generator.h"
#include "model/home.h"

namespace model {

enum class Attempt {
  fails_the_same_way,  // the same turn fails the same way: the candidate is kept
  other,               // passes, or fails another way
  timed_out,           // a run of it hit the time limit
};

using TryCandidate = std::function<Attempt(const Example&)>;

struct ShrinkLimits {
  std::size_t attempts = 400;
  std::function<bool()> out_of_time = [] { return false; };
  Owners owners{0, 0};  // for a descriptor in the host's own layout
};

struct Shrunk {
  Example example;
  std::size_t kept = 0;    // moves taken
  std::string cut_short;   // why it stopped with moves still left, or empty
};

Shrunk shrink(Example example, const TryCandidate& attempt, const ShrinkLimits& limits);

// Every one-step simplification of `example`, simplest first.
std::vector<Example> simplifications(const Example& example, const Owners& owners);

}  // namespace model
