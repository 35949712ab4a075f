#include "robustness/setting.h"

#include "robustness/spool_fixture.h"

namespace robustness {

void make_mismatch(const std::filesystem::path& home, bool with_spool) {
  fixtures::make_mismatch_home(home);
  if (with_spool) make_spool_of_other_senders(self_spool(home));
}

}  // namespace robustness
