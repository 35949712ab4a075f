#pragma once
// The lines that tell what a failed case left for inspection, as both
// reports print them after its message: "kept home directory: PATH", then
// "replay script: PATH" for each replayable tool run, then a line for each
// run that could not be kept for replay.

#include <string>

#include "suite/case_capture.h"

namespace suite {

std::string kept_text(const CaseCapture& capture);

}  // namespace suite
