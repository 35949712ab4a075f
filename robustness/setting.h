#pragma once
// The mismatch most robustness inputs are tried in (fixtures/mismatch_home.h),
// with or without a spool that other senders already use.

#include <filesystem>

#include "fixtures/mismatch_home.h"

namespace robustness {

using fixtures::kOldVersion;
using fixtures::kSelfPerch;
using fixtures::self_spool;

// With `with_spool`, the self perch's spool already holds rows of other
// senders, as the session's instance leaves it.
void make_mismatch(const std::filesystem::path& home, bool with_spool);

}  // namespace robustness
