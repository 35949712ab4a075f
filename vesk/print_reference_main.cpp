// Prints the version-change block exactly as `vesk hook-idle` queues it for
// 1.10.9 -> 1.10.10 with the six-entry changelog. With --write FILE it also
// replaces FILE with that text, atomically, so a run that fails leaves FILE
// as it was. From the project root, after the default build:
//   build/bin/print_canonical_block_reason_for_reference --write tests/fixtures/version_changelog_block_reference.txt

#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "vesk/atomic_file.h"
#include "vesk/block.h"

int main(int argc, char** argv) {
  CLI::App app{"Prints the version-change block as `vesk hook-idle` queues it for 1.10.9 -> 1.10.10."};
  std::string target;
  const CLI::Option* write = app.add_option("--write", target,
                 "also replace FILE with the text; FILE changes only when the whole text was written")
      ->option_text("FILE");
  CLI11_PARSE(app, argc, argv);

  std::ostringstream text;
  vesk::print_canonical_block_reason_for_reference(text);
  if (write->count() > 0) {
    try {
      vesk::replace_file_atomically(target, text.str());
    } catch (const std::system_error& e) {
      std::cerr << "print_canonical_block_reason_for_reference: " << e.what() << '\n';
      return 1;
    }
  }
  std::cout << text.str() << std::flush;
  return std::cout ? 0 : 1;
}
