#include "scenarios/registry.h"

namespace scenarios {

suite::Registry registry() { return {}; }

}  // namespace scenarios
