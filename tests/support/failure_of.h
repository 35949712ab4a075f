#pragma once
// The message a scenario-side action fails with, or "no failure".

#include <string>

#include "toolkit/failure.h"

namespace test_support {

std::string failure_of(auto&& action) {
  try {
    action();
  } catch (const toolkit::Failure& failure) {
    return failure.message();
  }
  return "no failure";
}

}  // namespace test_support
