/*
 * Turns the command line into a HarnessOptions, or into the status to exit with when help was
 * printed or something was refused. Three functions register the options with CLI11, which then
 * writes most values straight into the HarnessOptions; those that need converting land in a
 * RawOptions first and are translated after the parse. The shard alone can also come from the
 * environment.
 */
#include "suite/harness_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <ostream>
#include <thread>

#include "suite/help_text.h"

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
  std::string format = "pretty";
  // Absent and given must stay distinct here: only an absent value lets the environment choose the
  // shard.
  std::optional<std::string> shard;
  std::optional<std::string> seed;  // CLI11 would take "-1" for 2^64-1
};

// The whole text must be digits that fit 64 bits. "12x" stops at the x, "-1" has no digit to start
// with, and 18446744073709551616 is out of range, so each gives nullopt.
std::optional<std::uint64_t> seed_of(const std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

void add_selection(CLI::App& app, HarnessOptions& o, RawOptions& raw) {
  app.add_option("FILTER", o.filters, "Run only cases whose name contains a FILTER (several: any of them)");
  app.add_flag("--exact", o.exact, "FILTER and --skip match whole names only");
  // One value per --skip. Without the limit a list option takes the words after it too, and in
  // "--skip a b" the b would be skipped instead of becoming a FILTER.
  app.add_option("--skip", o.skips, "Leave out cases whose name contains FILTER (repeatable)")
      ->type_name("FILTER")
      ->allow_extra_args(false);
  app.add_flag("--list", o.list, "List the selected case names in registry order (of the shard, if any) and exit");
  auto* only = app.add_flag("--ignored", raw.only, "Run only the ignored cases");
  // Giving both flags is a parse error, so the two assignments to `ignored` after the parse never
  // compete.
  app.add_flag("--include-ignored", raw.include, "Run the ignored cases too")->excludes(only);
  app.add_option("--shard", raw.shard,
                 "Run shard INDEX (0 to TOTAL-1) of TOTAL: the selected cases dealt round robin")
      ->type_name("INDEX/TOTAL");
}

void add_order(CLI::App& app, HarnessOptions& o, RawOptions& raw) {
  app.add_option("--test-threads", o.test_threads,
                 "Worker threads, 1 to 4096 (default: the machine's cores); 1 keeps the order strictly")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u).description(""));
  app.add_flag("--shuffle,--gtest_shuffle", o.shuffle,
               "Run the cases in a random order, printing its seed for --shuffle-seed");
  app.add_option("--shuffle-seed,--gtest_random_seed", raw.seed,
                 "Shuffle with this seed (0 to 2^64-1), implies --shuffle")
      ->type_name("N");
  // The range refuses a typed 0, which leaves 0 free to mean "no limit" under --until-failure.
  app.add_option("--repeat", o.repeat, "Run the selection N times over (1 to 1000000000, default 1)")
      ->type_name("N")
      ->check(CLI::Range(1u, 1000000000u).description(""));
  app.add_flag("--until-failure", o.until_failure,
               "Repeat until a round fails (with --repeat N, at most N rounds)");
  app.add_flag("--fail-fast", o.fail_fast,
               "Start no case after the first failure (those already started end)");
}

void add_report(CLI::App& app, HarnessOptions& o, RawOptions& raw) {
  app.add_flag("--nocapture", o.nocapture, "Let case output go straight to standard error");
  app.add_flag("--show-output", o.show_output, "Also show the captured output of passing cases");
  app.add_option("--format", raw.format,
                 "pretty (the default) or json: one JSON object a line, as libtest's --format json")
      ->type_name("pretty|json")
      ->check(CLI::IsMember({"pretty", "json"}).description(""));
  app.add_option("--junit", o.junit, "Also write a JUnit XML report to FILE")->type_name("FILE");
  app.add_flag("--keep-failed", o.keep_failed, "Keep the home directory of a failed case and print its path");
  app.add_option("--color", raw.color, "Colour the results: auto (on a terminal), always or never")
      ->type_name("auto|always|never")
      ->check(CLI::IsMember({"auto", "always", "never"}).description(""));
  app.add_flag("--report-tool-time", o.report_tool_time,
               "After the summary, print the time spent in tool runs against the wall time");
}

int bad(std::ostream& err, std::string_view message) {
  err << "error: " << message << "\n" << "Run with --help for the options.\n";
  return 2;
}

}  // namespace

std::variant<HarnessOptions, int> parse_options(int argc, char** argv, const std::string& program,
                                                const SuiteIdentity& suite, std::ostream& out, std::ostream& err) {
  HarnessOptions options;
  options.test_threads = default_threads();
  CLI::App app(std::string(suite.description), argc > 0 && argv[0] != nullptr ? argv[0] : program);
  app.footer(help_footer(suite));
  // CLI11 keeps references into `options` and `raw`, so both must stay in place until the parse is
  // over.
  RawOptions raw;
  add_selection(app, options, raw);
  add_order(app, options, raw);
  add_report(app, options, raw);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler has to come first, or --help would end
    // as an error with status 2.
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    return bad(err, error.what());
  }
  // IsMember has already refused other words, so what is neither "auto" nor "always" is "never".
  if (raw.color != "auto") options.color = raw.color == "always" ? ColorChoice::always : ColorChoice::never;
  if (raw.only) options.ignored = IgnoredChoice::only;
  if (raw.include) options.ignored = IgnoredChoice::include;
  if (raw.format == "json") options.format = OutputFormat::json;
  if (raw.seed) {
    options.shuffle_seed = seed_of(*raw.seed);
    if (!options.shuffle_seed) return bad(err, "--shuffle-seed: not a whole number from 0 to 2^64-1: " + *raw.seed);
    options.shuffle = true;
  }
  // Counts the option instead of comparing its value: a typed "--repeat 1" still means one round,
  // while no --repeat gives 0, which the harness's round number, starting at 1, does not meet.
  if (options.until_failure && app.count("--repeat") == 0) options.repeat = 0;
  // A --shard on the command line wins, and the environment's is then not consulted; an error from
  // either source ends with status 2.
  const ShardOrError shard = raw.shard ? parse_shard(*raw.shard) : shard_from_environment();
  if (const std::string* error = std::get_if<std::string>(&shard)) return bad(err, *error);
  options.shard = std::get<Shard>(shard);
  return options;
}

}  // namespace suite
