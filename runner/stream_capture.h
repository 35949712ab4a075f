#pragma once
// What a run keeps of one output stream: the first bytes up to a limit, the
// count of every byte, and whether the bytes beyond the kept part were white
// space only, so the quiet test still judges every byte. A tool that writes
// without end costs the suite the limit, not the stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/stream_search.h"
#include "runner/white_space_scan.h"

namespace runner {

// How much of each stream a run keeps.
inline constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

struct CapturedStream {
  std::string kept;               // at most the limit, cut at a character boundary
  std::uint64_t total = 0;        // every byte the stream carried
  bool rest_white_space = true;   // the bytes after `kept` are White_Space only
};

class StreamCapture {
 public:
  // `search`, when given, sees every byte of the stream as it passes.
  explicit StreamCapture(std::size_t keep_limit = kKeptBytes, StreamSearch* search = nullptr)
      : keep_limit_(keep_limit), search_(search) {}

  void add(std::string_view bytes);
  CapturedStream take();

 private:
  std::size_t keep_limit_;
  StreamSearch* search_;
  bool cut_ = false;
  CapturedStream stream_;
  WhiteSpaceScan rest_;
};

}  // namespace runner
