// The suite's entry: hands the registry to the harness, nothing more.
#include "scenarios/registry.h"
#include "suite/harness.h"

int main(int argc, char** argv) { return suite::run_harness(argc, argv, scenarios::registry()); }
