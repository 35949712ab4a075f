#pragma once
// The quoted form of a byte string that need not be text, used where the
// suite shows what a tool wrote: like quoted() (\" \\ \n \r \t \0, other C0
// controls and DEL as \u{XX}), and besides each byte that is not part of a
// well-formed UTF-8 sequence as \xNN and each C1 control as \u{NN}, so the
// bytes can be read back exactly and nothing reaches a terminal raw.

#include <string>
#include <string_view>

namespace toolkit {

std::string quoted_bytes(std::string_view bytes);

}  // namespace toolkit
