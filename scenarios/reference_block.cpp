#include "scenarios/reference_block.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "fixtures/file_io.h"
#include "suite/case_context.h"
#include "runner/decode.h"
#include "toolkit/own_executable.h"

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

// The file in the working directory whenever anything is there, so that a
// checkout's reference is judged as it stands. Otherwise the copy installed
// beside the suite's data (VC_INSTALLED_REFERENCE, relative to the directory
// of the suite's own file), which an installed suite run away from the
// sources reads; a build tree has none there, and the NOTE names the
// working directory's path either way.
std::filesystem::path reference_path() {
  const std::filesystem::path local(kReferencePath);
  std::error_code error;
  if (std::filesystem::symlink_status(local, error).type() != std::filesystem::file_type::not_found) return local;
  try {
    const std::filesystem::path installed = toolkit::own_executable().parent_path() / VC_INSTALLED_REFERENCE;
    if (std::filesystem::exists(installed, error)) return installed;
  } catch (const std::system_error&) {
    // No own file to start from: the working directory's path stands.
  }
  return local;
}

}  // namespace

void compare_with_reference(std::string_view body) {
  const std::optional<std::string> reference = fixtures::read_whole_file(reference_path());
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
