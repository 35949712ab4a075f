#pragma once
// The end of --help: the exit statuses and every environment variable the
// suite reads, its own (from its identity) and the harness's.

#include <string>

#include "suite/suite_identity.h"

namespace suite {

std::string help_footer(const SuiteIdentity& suite);

}  // namespace suite
