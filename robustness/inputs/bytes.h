#pragma once
// A string literal as bytes, NUL bytes included, for inputs that hold them.

#include <cstddef>
#include <string>

namespace robustness {

template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

}  // namespace robustness
