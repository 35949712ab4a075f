#include "suite/shuffle.h"

#include <chrono>
#include <numeric>
#include <random>
#include <utility>

namespace suite {

namespace {

// Uniform in 0..bound-1 without the bias of a plain remainder: draws that
// fall in the short last stretch of the generator's range are drawn again.
std::uint64_t below(std::mt19937_64& generator, std::uint64_t bound) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;)
    if (const std::uint64_t draw = generator(); draw < limit) return draw % bound;
}

}  // namespace

std::vector<std::size_t> shuffled_order(std::size_t count, std::uint64_t seed) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937_64 generator(seed);
  // Fisher–Yates, from the back.
  for (std::size_t i = count; i > 1; --i) std::swap(order[i - 1], order[below(generator, i)]);
  return order;
}

std::uint64_t fresh_seed() {
  std::random_device device;
  const std::uint64_t high = device(), low = device();
  // The clock too, in case the device is a fixed sequence.
  return (high << 32 ^ low) ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace suite
