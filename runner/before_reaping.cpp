#include "runner/before_reaping.h"

#include <mutex>
#include <vector>

namespace runner {

namespace {

// Held while one settles, so that a settler is never uninstalled (and
// destroyed) in the middle of its settle().
std::mutex installed_mutex;
std::vector<BeforeReaping*> installed;

}  // namespace

BeforeReapingScope::BeforeReapingScope(BeforeReaping& settler) : settler_(settler) {
  const std::lock_guard lock(installed_mutex);
  installed.push_back(&settler_);
}

BeforeReapingScope::~BeforeReapingScope() {
  const std::lock_guard lock(installed_mutex);
  std::erase(installed, &settler_);
}

void settle_before_reaping() noexcept {
  const std::lock_guard lock(installed_mutex);
  for (BeforeReaping* settler : installed) settler->settle();
}

}  // namespace runner
