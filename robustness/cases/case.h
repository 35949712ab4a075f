#pragma once
// What a case file is written with, in one include: the lock, the stage
// (stage/), the row loop and the watched run (run/), the frame (frame/), the
// checks that name the current input (judging/), the inputs' writers
// (inputs/), the fixtures both suites share and the spool readers, and the
// marks that register a case where it is defined (suite/case_marker.h). Runs started together, killed runs, the soak
// settings and the generated homes are for the few cases that use them:
// their headers are included where they are.

#include "fixtures/changelog.h"
#include "fixtures/file_io.h"
#include "fixtures/fixture_values.h"
#include "fixtures/mismatch_home.h"
#include "fixtures/perch.h"
#include "fixtures/perch_scan.h"
#include "fixtures/sentinel.h"
#include "robustness/frame/frame_watch.h"
#include "robustness/inputs/bytes.h"
#include "robustness/inputs/odd_files.h"
#include "robustness/inputs/other_senders.h"
#include "robustness/inputs/read_only.h"
#include "robustness/inputs/spool_fixture.h"
#include "robustness/judging/expectation.h"
#include "robustness/judging/input_trace.h"
#include "robustness/judging/sentinel_check.h"
#include "robustness/judging/step_count.h"
#include "robustness/run/each_input.h"
#include "robustness/run/watched_run.h"
#include "robustness/stage/stage.h"
#include "suite/case_context.h"
#include "suite/case_marker.h"
#include "suite/env_lock.h"
#include "tool/spool.h"
#include "toolkit/failure.h"
