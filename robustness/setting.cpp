#include "robustness/setting.h"

#include "fixtures/changelog.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "robustness/spool_fixture.h"

namespace robustness {

void make_mismatch(const std::filesystem::path& home, bool with_spool) {
  fixtures::make_perch(home, kSelfPerch);
  if (with_spool) make_spool_of_other_senders(self_spool(home));
  fixtures::write_changelog(home);
  fixtures::write_sentinel(home, kOldVersion);
}

std::filesystem::path self_spool(const std::filesystem::path& home) {
  return fixtures::perch_dir(home, kSelfPerch) / "spool.db";
}

}  // namespace robustness
