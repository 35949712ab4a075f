/*
 * Turns a wait status or a time limit into the phrases a run's record carries; both limit phrases
 * take their number from seconds_text().
 */
#include "runner/run_record.h"

#include <sys/wait.h>

#include "toolkit/signal_name.h"

namespace runner {

std::string status_words(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit code " + std::to_string(WEXITSTATUS(wait_status));
  // Neither an exit nor a death by signal, as with a stopped child: the raw number is given.
  if (!WIFSIGNALED(wait_status)) return "wait status " + std::to_string(wait_status);
  const int signal_number = WTERMSIG(wait_status);
  std::string text = "signal " + std::to_string(signal_number);
  if (const std::string name = toolkit::signal_name(signal_number); !name.empty()) text += " (" + name + ")";
  return text;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  std::string text = std::to_string(limit.count() / 1000);
  if (const auto rest = limit.count() % 1000; rest != 0) {
    // Adding 1000 keeps leading zeros: a rest of 50 becomes "1050", then "050", then "05", so 2050
    // ms reads "2.05".
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

std::string timed_out_words(std::chrono::milliseconds limit) { return "timed out after " + seconds_text(limit) + " s"; }

std::string held_open_words(std::chrono::milliseconds limit) {
  return "but a process it left behind still held its output open after " + seconds_text(limit) + " s";
}

}  // namespace runner
