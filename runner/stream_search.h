#pragma once
// Looks for a piece of text in an output stream as it passes, so that a
// "contains" check judges every byte, not only the part a run keeps. The
// stream is decoded and lower-cased (full mapping, root locale) chunk by
// chunk, each chunk cut at a character boundary; the piece is given lower-cased.

#include <string>
#include <string_view>

namespace runner {

class StreamSearch {
 public:
  explicit StreamSearch(std::string piece) : piece_(std::move(piece)), found_(piece_.empty()) {}

  void feed(std::string_view bytes);
  bool found() const noexcept { return found_; }
  const std::string& piece() const noexcept { return piece_; }

 private:
  std::string piece_;
  bool found_;
  std::string carry_;    // an unfinished character from the last chunk
  std::string overlap_;  // the end of the lower-cased text so far, one byte short of the piece
};

}  // namespace runner
