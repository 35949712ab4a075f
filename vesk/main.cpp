// vesk: the plug-in's command-line tool (command_line.h lists the commands).
//
// Environment: see environment.h. TAV_HOME defaults to $HOME/.tav; without
// CLAUDE_PLUGIN_ROOT a version change counts one step.
//
// The host runs a plain `vesk hook-idle` after every turn of every session,
// so that one command line is recognised here, before any parser is built;
// every other one goes to CLI11.

#include <cstring>

#include "vesk/command_line.h"
#include "vesk/environment.h"
#include "vesk/hook_idle.h"
#include "vesk/write_signals.h"

int main(int argc, char** argv) {
  // The hook ignores them only past its quiet path (write_signals.h).
  if (argc == 2 && std::strcmp(argv[1], "hook-idle") == 0) {
    return vesk::hook_idle_main(vesk::Environment::from_process());
  }
  vesk::ignore_write_signals();
  return vesk::run_command_line(argc, argv);
}
