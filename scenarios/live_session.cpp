// Where the block lands for a session that has a perch, and what must not
// follow: the self perch's spool gets it, and on a live pair the hook returns
// without starting the echo commune (no `.more-done` marker anywhere).

#include <filesystem>
#include <string>
#include <string_view>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/path_presence.h"
#include "fixtures/perch.h"
#include "fixtures/perch_scan.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/mismatch_run.h"
#include "scenarios/run_checks.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "runner/decode.h"

namespace scenarios {

// Judges delivery stage by stage: exit status, spool file, queued row, then the text, so a failure
// names the first stage that broke. The perch name is written out here while MismatchRun takes its
// default, so the two must stay the same or the checks look in a perch the run never used.
VC_CASE(vesk_message_lands_on_self_perch_spool);
void vesk_message_lands_on_self_perch_spool() {
  const MismatchRun run;

  suite::bare_check(run.output().success(), "output.status.success()");
  const std::filesystem::path spool = run.home() / "veskery" / "test-vesk" / "spool.db";
  suite::check(fixtures::exists_at(spool),
               "spool DB must exist at " + runner::display_form(spool) + " (transport regression — hotfix-260517-6om)");
  const std::string body = queued_body(run.home(), "test-vesk", "version-change message must be in spool");
  for (const std::string_view piece : {"<tav-version-changelog>", "<old>1.10.9</old>", "<new>1.10.10</new>"}) {
    check_body_holds(body, piece);
  }
  // The body is lowered before the search, so the piece sought must itself be all lower case; a
  // body with `INIT_SIGNOFF` in capitals is caught this way. The piece stops short of the closing
  // bracket, so a tag with further attributes matches too.
  suite::check(!contains(runner::to_lower_ascii(body), R"(<event type="init_signoff")"),
               "version-change body must not match INIT_SIGNOFF envelope shape: " + toolkit::shown_text(body));
}

VC_CASE(echo_commune_does_not_spawn_when_version_block_fires);
void echo_commune_does_not_spawn_when_version_block_fires() {
  // Built by hand because MismatchRun sends a fixed payload, and this session needs its own id and
  // a live pair. Perches, changelog and old sentinel must all be in place before the one hook run.
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_live_perch_pair(home, "test-live");
  fixtures::write_changelog(home);
  fixtures::write_sentinel(home, "1.10.9");

  const runner::ToolOutput output = fixtures::run_hook_idle(home, R"({"session_id":"test-session-live"})");

  check_quiet_success(output, "Stop hook must produce no stdout (hotfix-260517-6om); got: ");
  // The queued block proves that the hook took the emission path; without it, an absent marker
  // could just mean that the hook did nothing.
  const std::string body =
      queued_body(home, "test-live",
                  "expected version-change message in spool (mismatch present + perch resolved + sentinel mismatched)");
  check_body_holds(body, "<tav-version-changelog>");
  const std::filesystem::path psyche_marker = home / "veskery" / "test-live-psyche" / ".more-done";
  // A marker counts whatever it is, a link that leads nowhere included.
  suite::check(!fixtures::anything_at(psyche_marker),
               ".more-done was created at " + runner::display_form(psyche_marker) +
                   " — version-block emission should have early-returned BEFORE spawn_echo_commune_if_live "
                   "(REVIEW-FIX #2 broken)");
  // Widens the marker check to each directory directly under `veskery`. A scan that lists nothing
  // passes, so it cannot stand in for the checks before it.
  fixtures::for_each_perch_directory(home, [](const std::filesystem::path& perch) {
    const std::filesystem::path marker = perch / ".more-done";
    suite::check(!fixtures::anything_at(marker),
                 ".more-done found at " + runner::display_form(marker) + " — early-return on Emitted is broken");
  });
  sentinel_with_new_version(home, "sentinel must exist",
                            "sentinel must be rewritten to NEW version on the mismatch path; got: ");
}

}  // namespace scenarios
