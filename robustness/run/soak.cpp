/*
 * Reads the soak settings from the environment, each through one strict parser that has a default
 * and an inclusive range.
 */
#include "robustness/run/soak.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

namespace robustness {

namespace {

// An unset variable gives the fallback without a range check. Otherwise the digits must fill the
// whole value: "12x" stops early, "-1" and " 5" do not parse, and a number too large for 64 bits
// sets the error.
std::uint64_t whole_number(const char* variable, std::uint64_t fallback, std::uint64_t low, std::uint64_t high) {
  const std::optional<std::string> value = toolkit::get_env(variable);
  if (!value) return fallback;
  std::uint64_t number = 0;
  const char* end = value->data() + value->size();
  const auto [stop, error] = std::from_chars(value->data(), end, number);
  if (value->empty() || error != std::errc() || stop != end || number < low || number > high) {
    toolkit::fail(std::string(variable) + " must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + "; got: " + toolkit::quoted(*value));
  }
  return number;
}

}  // namespace

unsigned soak_factor() { return static_cast<unsigned>(whole_number(kSoakVariable, 1, 1, 1000)); }

unsigned explore_count() { return static_cast<unsigned>(whole_number(kExploreVariable, kDefaultExplore, 1, 1000000)); }

std::chrono::seconds explore_budget(unsigned homes) {
  // The cast drops part seconds: 500 homes give 300 s, but one home's 600 ms becomes 0, which the
  // max below raises to the lowest value allowed.
  const auto fallback = std::chrono::duration_cast<std::chrono::seconds>(kBudgetPerHome * homes);
  return std::chrono::seconds(whole_number(kBudgetVariable, std::max<std::uint64_t>(fallback.count(), 1), 1, 10000000));
}

std::uint64_t robustness_seed() { return whole_number(kSeedVariable, kDefaultSeed, 0, UINT64_MAX); }

}  // namespace robustness
