#pragma once
// Plain, case-sensitive substring test, the only kind of "contains" the
// scenarios use.

#include <string_view>

namespace scenarios {

inline bool contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

}  // namespace scenarios
