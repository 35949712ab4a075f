/*
 * Finds the piece even when chunks split it, by carrying an unfinished character and a tail of the
 * searched text between feeds.
 */
#include "runner/stream_search.h"

#include "runner/decode.h"

namespace runner {

void StreamSearch::feed(std::string_view bytes) {
  if (found_ || bytes.empty()) return;
  std::string joined = std::move(carry_);
  joined.append(bytes);
  const std::size_t complete = complete_prefix_length(joined);
  carry_ = joined.substr(complete);
  joined.resize(complete);
  std::string text = std::move(overlap_) + to_lower_full(decode_utf8(joined));
  found_ = text.find(piece_) != std::string::npos;
  // For "abc" the tail "ab" stays, so a next chunk starting with "c" completes the match.
  const std::size_t keep = piece_.empty() ? 0 : piece_.size() - 1;
  overlap_ = text.size() > keep ? text.substr(text.size() - keep) : std::move(text);
}

}  // namespace runner
