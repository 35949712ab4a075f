#include "robustness/entry/registry.h"

#include "robustness/case_registry.h"

namespace robustness {

// Built from the cases marked in robustness/cases/ (generated).
suite::Registry registry() { return kRegistry; }

}  // namespace robustness
