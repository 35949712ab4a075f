/*
 * Keeps paths as spans into one byte string and finds them by binary search. Insertions append the
 * bytes and sort only the spans, so the bytes stay in arrival order. Lookup and listing rely on
 * the spans being sorted and free of repeats once an insertion returns.
 */
#include "robustness/frame/path_set.h"

#include <algorithm>

namespace robustness {

bool path_less(std::string_view a, std::string_view b) noexcept {
  // '/' ranks 0 and any other byte its value plus 1, so "a/b" sorts before "a-b" (0 against 46),
  // though '-' is below '/' in ASCII.
  const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return rank(x) < rank(y); });
}

void PathSet::insert(const std::filesystem::path& path) {
  // A path equal to the last one is not in order either, so settle() runs and drops the repeat.
  const bool in_order = spans_.empty() || path_less(at(spans_.size() - 1), path.native());
  spans_.emplace_back(static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(path.native().size()));
  bytes_ += path.native();
  if (!in_order) settle();  // paths given in order, as a snapshot's are, cost no sort
}

void PathSet::insert(PathSet&& other) {
  if (empty()) {
    *this = std::move(other);
  } else {
    insert(static_cast<const PathSet&>(other));
  }
}

void PathSet::insert(const PathSet& other) {
  bytes_.reserve(bytes_.size() + other.bytes_.size());
  for (std::size_t i = 0; i < other.spans_.size(); ++i) {
    const std::string_view path = other.at(i);
    spans_.emplace_back(static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(path.size()));
    bytes_ += path;
  }
  settle();
}

void PathSet::settle() {
  const auto less = [&](const auto& a, const auto& b) {
    return path_less(std::string_view(bytes_).substr(a.first, a.second), std::string_view(bytes_).substr(b.first, b.second));
  };
  std::ranges::sort(spans_, less);
  // Sorting has put equal paths side by side, as unique needs.
  const auto repeats = std::ranges::unique(spans_, [&](const auto& a, const auto& b) { return !less(a, b) && !less(b, a); });
  spans_.erase(repeats.begin(), repeats.end());
  // What the repeats held stays in bytes_ until the set goes; insertions are
  // few and large, so that is little.
}

bool PathSet::contains(const std::filesystem::path& path) const {
  const std::string_view wanted = path.native();
  std::size_t low = 0;
  std::size_t high = spans_.size();
  // Spans before low sort below wanted, those from high on do not; low may end past the last span.
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (path_less(at(middle), wanted)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < spans_.size() && at(low) == wanted;
}

std::vector<std::filesystem::path> PathSet::paths() const {
  std::vector<std::filesystem::path> all;
  all.reserve(spans_.size());
  for (std::size_t i = 0; i < spans_.size(); ++i) all.emplace_back(at(i));
  return all;
}

}  // namespace robustness
