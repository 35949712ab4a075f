#pragma once
// Judges a stream, chunk by chunk, the way the quiet test judges a whole
// output: true while every byte so far decodes to White_Space characters. A
// character split across chunks is judged whole; one left unfinished at the
// end is ill-formed. Once a byte fails, later chunks are not looked at.

#include <string>
#include <string_view>

namespace runner {

class WhiteSpaceScan {
 public:
  void feed(std::string_view bytes);
  bool white_space_only() const noexcept { return white_space_ && carry_.empty(); }

 private:
  bool white_space_ = true;
  std::string carry_;  // the unfinished character at the end of the last chunk
};

}  // namespace runner
