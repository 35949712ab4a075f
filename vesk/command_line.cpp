#include "vesk/command_line.h"

#include <string>
#include <string_view>

#include "vesk/cli11.h"
#include "vesk/diagnostics.h"
#include "vesk/environment.h"
#include "vesk/hook_idle.h"
#include "vesk/version.h"
#include "vesk/version_remind.h"

namespace vesk {

namespace {

// CLI11 says only "A subcommand is required" for a word that is none; a
// mistyped command is better named, with the two it may have meant.
bool unknown_command(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string_view word = argv[1];
  if (word == "hook-idle" || word == "version-remind") return false;
  std::cerr << "unknown command " << display_escaped(word) << "; expected hook-idle or version-remind\n"
            << "Run with --help for more information.\n";
  return true;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  const std::ios_base::Init streams;  // see cli11.h: the streams are set up only here
  CLI::App app{"vesk: tells the user about a new plug-in version once, after the next turn."};
  app.set_version_flag("--version", std::string(kBuiltinVersion));
  app.require_subcommand(1);

  CLI::App* hook = app.add_subcommand("hook-idle", "Stop hook: queue a version-change notice when the version moved");
  hook->allow_extras();  // arguments a newer host may add must not break the hook

  std::string version;
  CLI::App* remind =
      app.add_subcommand("version-remind", "Record VERSION as the last seen version (a semantic version)");
  remind->add_option("VERSION", version, "the version to record, e.g. 1.10.9")->required();

  if (unknown_command(argc, argv)) return static_cast<int>(CLI::ExitCodes::RequiredError);
  CLI11_PARSE(app, argc, argv);

  const Environment env = Environment::from_process();
  if (*hook) return hook_idle_main(env);
  return version_remind_main(env, version);
}

}  // namespace vesk
