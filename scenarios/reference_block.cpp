#include "scenarios/reference_block.h"

#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/file_io.h"
#include "suite/case_context.h"
#include "runner/decode.h"

namespace scenarios {

namespace {

void note(std::string_view finding) {
  std::string line = "NOTE: reference file at ";
  line += kReferencePath;
  line += finding;
  line += " Regenerate via `";
  line += kRegenerateCommand;
  line += "`.\n";
  suite::case_write(line);
}

}  // namespace

void compare_with_reference(std::string_view body) {
  const std::optional<std::string> reference = fixtures::read_whole_file(std::filesystem::path(kReferencePath));
  if (!reference || !runner::is_valid_utf8(*reference)) {
    note(" missing.");
    return;
  }
  // A body that is not UTF-8 cannot equal a reference that is.
  if (!runner::is_valid_utf8(body) || runner::trim_white_space(*reference) != runner::trim_white_space(body)) {
    note(" differs from live output.");
  }
}

}  // namespace scenarios
