// vesk: the plug-in's command-line tool.
//
//   vesk hook-idle               the host's Stop hook (hook_idle.h)
//   vesk version-remind VERSION  record VERSION as last seen (version_remind.h)
//
// Environment: see environment.h. TAV_HOME defaults to $HOME/.tav; without
// CLAUDE_PLUGIN_ROOT a version change counts one step.

#include <csignal>
#include <string>

#include <CLI/CLI.hpp>

#include "vesk/environment.h"
#include "vesk/hook_idle.h"
#include "vesk/version.h"
#include "vesk/version_remind.h"

int main(int argc, char** argv) {
  // A reader that went away must not kill the hook: it exits 0 whatever happens.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor may a file-size limit: past it a write fails with EFBIG, which is
  // reported, and what the run made is removed.
  std::signal(SIGXFSZ, SIG_IGN);

  CLI::App app{"vesk: tells the user about a new plug-in version once, after the next turn."};
  app.set_version_flag("--version", std::string(vesk::kBuiltinVersion));
  app.require_subcommand(1);

  CLI::App* hook = app.add_subcommand("hook-idle", "Stop hook: queue a version-change notice when the version moved");
  hook->allow_extras();  // arguments a newer host may add must not break the hook

  std::string version;
  CLI::App* remind =
      app.add_subcommand("version-remind", "Record VERSION as the last seen version (a semantic version)");
  remind->add_option("VERSION", version, "the version to record, e.g. 1.10.9")->required();

  CLI11_PARSE(app, argc, argv);

  const vesk::Environment env = vesk::Environment::from_process();
  if (*hook) return vesk::hook_idle_main(env);
  return vesk::version_remind_main(env, version);
}
