// The version-change block against the invariants every consumer relies on,
// then, for information only, against the product's reference rendering.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/block_pieces.h"
#include "scenarios/mismatch_run.h"
#include "scenarios/reference_block.h"
#include "scenarios/run_checks.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "toolkit/quote.h"

namespace scenarios {

namespace {

// This home's versions and step count.
constexpr std::array<std::string_view, 3> kThisBlock = {
    "<old>1.10.9</old>",
    "<new>1.10.10</new>",
    "<step_count>1</step_count>",
};

// In the order they are tested; the first missing one is reported.
constexpr auto kRequiredPieces = [] {
  // The size is the sum of the three groups, so a piece added to one of them makes room for
  // itself. The braces give each element a value, which constant evaluation needed before C++20.
  std::array<std::string_view, model::kBlockEnvelope.size() + kThisBlock.size() + model::kBlockOffer.size()> all{};
  // Each copy returns the position after its last element, where the next group starts.
  auto at = std::copy(model::kBlockEnvelope.begin(), model::kBlockEnvelope.end(), all.begin());
  at = std::copy(kThisBlock.begin(), kThisBlock.end(), at);
  std::copy(model::kBlockOffer.begin(), model::kBlockOffer.end(), at);
  return all;
}();

}  // namespace

// Hard invariants come first and the reference comparison last, so a block that breaks an
// invariant fails before any note about the reference is written.
VC_CASE(block_reason_matches_reference_invariants);
void block_reason_matches_reference_invariants() {
  // The old version is spelled out because kThisBlock expects it: another value here would need
  // new `<old>` and `<step_count>` pieces there.
  const MismatchRun run("reference-perch", "1.10.9");

  suite::check(run.output().success(),
               "vesk exited non-zero: " + run.output().status_text() + " stderr=" + run.output().stderr_shown());
  suite::check(run.output().stdout_quiet(),
               "Stop hook must produce no stdout (hotfix-260517-6om); got: " + run.output().stdout_shown());
  const std::string body = queued_body(run.home(), "reference-perch", "version-change body must be in spool");
  for (const std::string_view piece : kRequiredPieces) {
    suite::check(contains(body, piece),
                 "reason missing required substring: " + toolkit::quoted(piece) + "\nfull reason:\n" + toolkit::shown_text(body));
  }
  // The opposite test: a block can hold each required piece and still carry a template marker that
  // was never filled in, so these must be absent.
  for (const std::string_view placeholder : model::kBlockPlaceholders) {
    suite::check(!contains(body, placeholder), "reason contains unsubstituted placeholder " +
                                                   toolkit::quoted(placeholder) +
                                                   " — the block's text template has regressed\nfull reason:\n" +
                                                   body);
  }
  // Only writes a note when the texts differ, so the case passes whatever the reference holds.
  compare_with_reference(body);
}

}  // namespace scenarios
