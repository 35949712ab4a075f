/*
 * Builds up a command as plain data; nothing is started here. The setters change the object in
 * place, and setting and removing a variable both go through record(), which keeps one entry for
 * each name. with_program() works on a copy instead and leaves its source as it was, while
 * stream_words() describes the stream ends that are not plain pipes.
 */
#include "runner/tool_command.h"

#include <algorithm>

namespace runner {

namespace {

// Overwrites an existing entry where it stands, so a name keeps the position of its first change:
// setting A, setting B, then removing A leaves A as a removal, still ahead of B.
void record(std::vector<std::pair<std::string, std::optional<std::string>>>& changes, std::string_view name,
            std::optional<std::string> value) {
  auto it = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; });
  if (it != changes.end()) {
    it->second = std::move(value);
  } else {
    changes.emplace_back(std::string(name), std::move(value));
  }
}

}  // namespace

ToolCommand& ToolCommand::arg(std::string_view argument) {
  args_.emplace_back(argument);
  return *this;
}

ToolCommand& ToolCommand::env(std::string_view name, std::string_view value) {
  record(env_changes_, name, std::string(value));
  return *this;
}

ToolCommand& ToolCommand::env(std::string_view name, const std::filesystem::path& value) {
  return env(name, std::string_view(value.native()));
}

ToolCommand& ToolCommand::env_remove(std::string_view name) {
  record(env_changes_, name, std::nullopt);
  return *this;
}

ToolCommand& ToolCommand::payload(std::string_view bytes) {
  payload_ = std::string(bytes);
  return *this;
}

ToolCommand& ToolCommand::working_directory(std::filesystem::path dir) {
  working_directory_ = std::move(dir);
  return *this;
}

std::string ToolCommand::stream_words() const {
  std::string out;
  // Puts ", " before each phrase but the first; three plain pipes leave the text empty.
  const auto add = [&](const char* words) { out += (out.empty() ? "" : ", ") + std::string(words); };
  if (input_end_ == InputEnd::closed) add("standard input closed");
  if (input_end_ == InputEnd::held_open) add("standard input held open after the payload");
  if (output_end_ == OutputEnd::closed) add("standard output closed");
  if (output_end_ == OutputEnd::reader_gone) add("standard output a pipe whose reader is gone");
  if (errors_end_ == OutputEnd::closed) add("standard error closed");
  if (errors_end_ == OutputEnd::reader_gone) add("standard error a pipe whose reader is gone");
  return out;
}

ToolCommand ToolCommand::with_program(std::filesystem::path program, std::vector<std::string> arguments) const {
  // Copying the whole object also carries over the linger time and the stream ends.
  ToolCommand changed = *this;
  changed.program_ = std::move(program);
  changed.args_ = std::move(arguments);
  return changed;
}

}  // namespace runner
