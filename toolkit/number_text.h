#pragma once
// A number as printf writes it with one conversion (`pattern`, say "%.2f"),
// for the tables and reports that show figures; 63 characters at most.

#include <cstdio>
#include <string>

namespace toolkit {

inline std::string number_text(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace toolkit
