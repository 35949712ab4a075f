#pragma once
// The robustness registry: its cases, in ascending byte order of the names.

#include "suite/trial.h"

namespace robustness {

suite::Registry registry();

}  // namespace robustness
