#pragma once
// The product registry: the sixteen scenarios, in registry order.

#include "suite/trial.h"

namespace scenarios {

suite::Registry registry();

}  // namespace scenarios
