#pragma once
// The mismatch most robustness inputs are tried in (fixtures/mismatch_home.h).

#include <filesystem>

#include "fixtures/mismatch_home.h"

namespace robustness {

using fixtures::kOldVersion;
using fixtures::kSelfPerch;
using fixtures::self_spool;

// No spool: the tool makes it (other_senders.h for one with other senders' rows).
void make_mismatch(const std::filesystem::path& home);

}  // namespace robustness
