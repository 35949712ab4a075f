// vesk: the plug-in's command-line tool (command_line.h lists the commands).
//
// Environment: see environment.h. TAV_HOME defaults to $HOME/.tav; without
// CLAUDE_PLUGIN_ROOT a version change counts one step.
//
// The host runs a plain `vesk hook-idle` after every turn of every session,
// so that one command line is recognised here, before any parser is built;
// every other one goes to CLI11.

#include <csignal>
#include <cstring>

#include "vesk/command_line.h"
#include "vesk/environment.h"
#include "vesk/hook_idle.h"

int main(int argc, char** argv) {
  // A reader that went away must not kill the hook: it exits 0 whatever happens.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor may a file-size limit: past it a write fails with EFBIG, which is
  // reported, and what the run made is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "hook-idle") == 0) {
    return vesk::hook_idle_main(vesk::Environment::from_process());
  }
  return vesk::run_command_line(argc, argv);
}
