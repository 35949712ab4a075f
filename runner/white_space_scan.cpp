/*
 * Judges a stream's white space chunk by chunk, holding back an unfinished last character until
 * more bytes arrive.
 */
#include "runner/white_space_scan.h"

#include "runner/decode.h"

namespace runner {

void WhiteSpaceScan::feed(std::string_view bytes) {
  if (!white_space_ || bytes.empty()) return;
  std::string joined;
  if (!carry_.empty()) {
    joined = std::move(carry_);
    joined.append(bytes);
    // From here bytes views joined, which is why joined is declared outside this block.
    bytes = joined;
  }
  const std::size_t complete = complete_prefix_length(bytes);
  white_space_ = is_white_space_only(bytes.substr(0, complete));
  carry_.assign(white_space_ ? bytes.substr(complete) : std::string_view());
}

}  // namespace runner
