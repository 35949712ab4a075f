#include "runner/stream_capture.h"

#include <utility>

#include "runner/decode.h"

namespace runner {

void StreamCapture::add(std::string_view bytes) {
  stream_.total += bytes.size();
  if (search_ != nullptr) search_->feed(bytes);
  if (!cut_) {
    const std::size_t room = keep_limit_ - stream_.kept.size();
    if (bytes.size() <= room) {
      stream_.kept.append(bytes);
      return;
    }
    stream_.kept.append(bytes.substr(0, room));
    bytes.remove_prefix(room);
    cut_ = true;
    // A character split by the limit goes to the rest whole, so the kept part
    // shows no U+FFFD of the cut's making and the rest is judged as written.
    const std::size_t complete = complete_prefix_length(stream_.kept);
    rest_.feed(std::string_view(stream_.kept).substr(complete));
    stream_.kept.resize(complete);
  }
  rest_.feed(bytes);
}

CapturedStream StreamCapture::take() {
  stream_.rest_white_space = rest_.white_space_only();
  return std::move(stream_);
}

}  // namespace runner
