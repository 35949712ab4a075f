#pragma once
// The frame check of a stage's tool runs (frame.h), named by the current
// input (input_trace.h): a FrameWatch takes the
// stage's snapshot when it is made, before the run (or runs started
// together), and expect_kept compares it with the stage as it stands,
// ending the case with every violation, the first one on the message's
// first line:
//
//   <kind> "<label>": only the sentinel and the perch's spool may change; changed: veskery/test-vesk/info.json (content)
//
// Writes of the tool's processes anywhere else on the machine come first
// (machine_writes.h, as root):
//
//   <kind> "<label>": nothing outside the home may change; written: /var/tmp/vesk.log

#include <filesystem>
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
  FrameWatch(const Stage& stage, FrameRules rules);

  // Ends the case when the frame did not hold; otherwise records the new
  // files of the tool's own in the stage and tells whether there were any.
  bool expect_kept();

 private:
  const Stage& stage_;
  FrameRules rules_;
  FrameSnapshot before_;
  MachineWrites machine_;  // after the snapshot: from there to the judgment
};

// Ends the case with `lines` (none: returns), the first after the input's name.
void expect_no_violations(const std::vector<std::string>& lines);

}  // namespace robustness
