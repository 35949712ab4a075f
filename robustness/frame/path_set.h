#pragma once
// A set of paths kept compactly: the bytes of all of them in one string, in
// sorted order, so that a tool's 200,000 files cost little more than their
// names (a std::set of std::filesystem::path costs about 600 bytes each).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace robustness {

class PathSet {
 public:
  void insert(const std::filesystem::path& path);
  void insert(const PathSet& other);
  void insert(PathSet&& other);  // takes the other's storage when this one is empty
  bool contains(const std::filesystem::path& path) const;
  std::size_t size() const noexcept { return spans_.size(); }
  bool empty() const noexcept { return spans_.empty(); }
  // Each path in sorted order.
  std::vector<std::filesystem::path> paths() const;

 private:
  std::string_view at(std::size_t i) const { return std::string_view(bytes_).substr(spans_[i].first, spans_[i].second); }
  // Sorts and drops repeats after an insertion.
  void settle();

  std::string bytes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;  // offset and length in bytes_
};

// The order of std::filesystem::path, component by component, for texts of
// normal paths: a separator sorts before every other byte.
bool path_less(std::string_view a, std::string_view b) noexcept;

}  // namespace robustness
