#pragma once
// The message an action fails with, or "no failure": a toolkit::Failure's
// (a scenario-side action), or the what() of another `Error` it throws.

#include <string>

#include "toolkit/failure.h"

namespace test_support {

template <class Error = toolkit::Failure>
std::string failure_of(auto&& action) {
  try {
    action();
  } catch (const Error& error) {
    if constexpr (requires { error.message(); }) {
      return error.message();
    } else {
      return error.what();
    }
  }
  return "no failure";
}

}  // namespace test_support
