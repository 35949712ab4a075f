/*
 * Turns the command line into HarnessOptions, or into an exit status when the run should end here.
 * parse_options sets the default thread count, lets add_options bind the options to fields,
 * parses, then translates the raw colour and ignored flags. Help gives 0 with its text on `out`; a
 * bad line gives 2 with the error on `err`.
 */
#include "suite/harness_options.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <thread>

namespace suite {

namespace {

unsigned default_threads() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;  // 0 means the machine could not tell
}

// Options whose parsed form is not the one kept.
struct RawOptions {
  bool only = false;
  bool include = false;
  std::string color = "auto";
};

void add_options(CLI::App& app, HarnessOptions& o, RawOptions& raw) {
  app.add_option("FILTER", o.filters, "Run only cases whose name contains a FILTER (several: any of them)");
  app.add_flag("--exact", o.exact, "FILTER and --skip match whole names only");
  // Limited to one value per use; otherwise `--skip slow parse` would take `parse` as a second
  // skip instead of a FILTER.
  app.add_option("--skip", o.skips, "Leave out cases whose name contains FILTER (repeatable)")
      ->type_name("FILTER")
      ->allow_extra_args(false);
  app.add_flag("--list", o.list, "List the selected case names in registry order and exit");
  app.add_option("--test-threads", o.test_threads,
                 "Worker threads, 1 to 4096 (default: the machine's hardware concurrency); "
                 "1 runs the cases strictly in registry order")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u).description(""));
  app.add_flag("--nocapture", o.nocapture, "Let case output go straight to standard error");
  app.add_flag("--show-output", o.show_output, "Also show the captured output of passing cases");
  app.add_option("--junit", o.junit, "Also write a JUnit XML report to FILE")->type_name("FILE");
  app.add_flag("--keep-failed", o.keep_failed, "Keep the home directory of a failed case and print its path");
  app.add_option("--color", raw.color, "Colour the results: auto (on a terminal), always or never")
      ->type_name("auto|always|never")
      ->check(CLI::IsMember({"auto", "always", "never"}).description(""));
  auto* only = app.add_flag("--ignored", raw.only, "Run only the ignored cases");
  // Giving both flags is a parse error, so at most one of the two is true after parsing.
  app.add_flag("--include-ignored", raw.include, "Run the ignored cases too")->excludes(only);
  app.add_flag("--report-tool-time", o.report_tool_time,
               "After the summary, print the time spent in tool runs against the wall time");
}

}  // namespace

std::variant<HarnessOptions, int> parse_options(int argc, char** argv, const std::string& program,
                                                std::string_view description, std::ostream& out, std::ostream& err) {
  HarnessOptions options;
  // Set before parsing, so it stands unless --test-threads overwrites it.
  options.test_threads = default_threads();
  CLI::App app(std::string(description), argc > 0 && argv[0] != nullptr ? argv[0] : program);
  RawOptions raw;
  // The app keeps references to `options` and `raw`, so both must live until parsing is done.
  add_options(app, options, raw);
  try {
    // CallForHelp is itself a ParseError, so its handler must come first, or --help would end with
    // status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "error: " << error.what() << "\n" << "Run with --help for the options.\n";
    return 2;
  }
  // "auto" leaves the field's default; the IsMember check has already refused other words, so what
  // remains is "always" or "never".
  if (raw.color != "auto") options.color = raw.color == "always" ? ColorChoice::always : ColorChoice::never;
  if (raw.only) options.ignored = IgnoredChoice::only;
  if (raw.include) options.ignored = IgnoredChoice::include;
  return options;
}

}  // namespace suite
