#pragma once
// The generated case's memory of failures, as property-based tools keep
// one: each shrunk failing example is saved as a text (model/example_text.h)
// in a directory of the user's, and the next run tries the saved ones
// before it generates any. One that passes is kept until it has passed
// kPassesToForget runs in a row, then dropped. The texts name no seed, so
// they survive a change of it.
//
//   VESK_ROBUSTNESS_MEMORY  the directory; empty: no memory (CTest and the
//                           matrix run so, to leave a user's cache alone)
//   default                 $XDG_CACHE_HOME/version_changelog/examples, else
//                           $HOME/.cache/version_changelog/examples
//
// A directory that cannot be made or written costs the run its memory,
// never its verdict: the case says so in one line of its output.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace robustness {

inline constexpr const char* kMemoryVariable = "VESK_ROBUSTNESS_MEMORY";
inline constexpr unsigned kPassesToForget = 3;

class ExampleMemory {
 public:
  ExampleMemory();  // from the environment

  const std::optional<std::filesystem::path>& directory() const noexcept { return dir_; }

  // The saved examples, in name order.
  std::vector<std::filesystem::path> saved() const;
  // Saves a failing example's text (again: its passes start anew); the
  // file's path, or absent when there is no memory or it cannot be written.
  std::optional<std::filesystem::path> save(const std::string& text) const;
  // A saved example passed once more: true when it is now dropped.
  bool passed(const std::filesystem::path& example) const;
  // The saved text, without what the memory keeps beside it.
  static std::optional<std::string> text_of(const std::filesystem::path& example);

 private:
  std::optional<std::filesystem::path> dir_;
};

}  // namespace robustness
