#pragma once
// The frame check of a stage's tool runs (frame.h): a FrameWatch takes the
// stage's snapshot when it is made, before the run (or runs started
// together), and compares it with the stage as it stands when asked.
// expect_kept ends the case, named by the current input (input_trace.h),
// with every violation, the first one on the message's first line:
//
//   <kind> "<label>": only the sentinel and the perch's spool may change; changed: veskery/test-vesk/info.json (content) (a rule of ours beyond the contract: …)
//     also ...
//
// Writes of the tool's processes anywhere else on the machine come first
// (machine_writes.h, as root), where the watch looks at them:
//
//   <kind> "<label>": nothing outside the home may change; written: /var/tmp/vesk.log

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "robustness/judging/expectation.h"
#include "robustness/frame/frame.h"
#include "robustness/frame/machine_writes.h"
#include "robustness/stage/stage.h"

namespace robustness {

// A Stop-hook run: the sentinel may be rewritten, the spools named get rows.
FrameRules hook_rules(std::vector<std::filesystem::path> matched_spools);
// A version-remind run: the sentinel may be rewritten.
FrameRules remind_rules();

class FrameWatch {
 public:
  // With a watch of the machine's writes of its own, from after the snapshot.
  FrameWatch(const Stage& stage, FrameRules rules);
  // From `before`, the stage as the watch before this one last saw it
  // (last_seen), for runs one after another when nothing wrote the stage in
  // between: one snapshot fewer a run; and with `machine`, a watch made once
  // for many runs and stages (a fanotify group and its marks for each of
  // the generated case's turns would cost more than the turn), begun again
  // here for this stage. `machine` outlives this watch.
  FrameWatch(const Stage& stage, FrameRules rules, MachineWrites& machine, FrameSnapshot before);

  // What changed beyond the rules since the watch was made, the machine's
  // writes first; none when the frame held, and then the new files of the
  // tool's own are recorded in the stage.
  std::vector<Violation> violations();

  // Ends the case when the frame did not hold; otherwise records the new
  // files of the tool's own in the stage and tells whether there were any.
  bool expect_kept();

  // The stage as violations() saw it.
  FrameSnapshot last_seen() && { return std::move(after_); }

 private:
  const Stage& stage_;
  FrameRules rules_;
  FrameSnapshot before_;
  FrameSnapshot after_;
  std::optional<MachineWrites> own_machine_;  // after the snapshot: from there to the judgment
  MachineWrites* machine_ = nullptr;         // own_machine_, or the one given
  bool made_own_ = false;
};

// `lines` as one message: the first with its rule's tag (rule.h), then at
// most nine more, each on a line of its own with its rule's tag where that
// is another, and how many were left out.
std::string violations_text(const std::vector<Violation>& lines);
// The rules of the lines that text shows, in order.
std::vector<Rule> violations_rules(const std::vector<Violation>& lines);

// Ends the case with the judged ones of `lines` (none: returns), the
// contract's first, after the input's name, as a failure of the rules it
// shows, counted under the first one's.
void expect_no_violations(const std::vector<Violation>& lines);

}  // namespace robustness
