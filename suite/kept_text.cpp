/*
 * Writes one newline-terminated line per kept item, so the result is empty exactly when there is
 * nothing to tell.
 */
#include "suite/kept_text.h"

namespace suite {

std::string kept_text(const CaseCapture& capture) {
  std::string text;
  for (const auto& home : capture.kept_homes) text += "kept home directory: " + home.native() + "\n";
  for (const auto& script : capture.replay_scripts) text += "replay script: " + script.native() + "\n";
  for (const auto& note : capture.replay_notes) text += note + "\n";
  return text;
}

}  // namespace suite
