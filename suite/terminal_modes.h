#pragma once
// The modes of the terminal the suite started on, put back when it ends. A
// tool runs without a controlling terminal, but one that opens the terminal
// by its name can still turn echo off; the user must not be left typing
// blind. The modes are put back only when they were changed and the suite
// is in the terminal's foreground, so a suite run in the background never
// changes a terminal that another job is using.

#include <termios.h>

namespace suite {

class TerminalModes {
 public:
  TerminalModes() noexcept;   // saves the modes of the first of fds 0, 1, 2 that is a terminal
  ~TerminalModes();           // restore_terminal_modes()
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;
};

// Puts back the modes saved by the living TerminalModes, if any; for the
// last resort of a second signal too (toolkit/interrupt.h).
void restore_terminal_modes() noexcept;

}  // namespace suite
