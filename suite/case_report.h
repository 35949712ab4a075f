#pragma once
// How one selected case ended, as the reports need it.

#include <string>

#include "suite/case_capture.h"
#include "suite/trial.h"

namespace suite {

enum class CaseStatus { passed, failed, ignored };

struct CaseReport {
  const Trial* trial = nullptr;
  CaseStatus status = CaseStatus::ignored;
  std::string message;  // the failure's message; empty otherwise
  CaseCapture capture;
  double seconds = 0;
};

}  // namespace suite
