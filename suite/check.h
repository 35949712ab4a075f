#pragma once
// The five kinds of check a scenario makes. Each ends the scenario with a
// `Failure` when it does not hold; the first failing check wins.
//
//   message check    check(cond, message)            -> message (values already appended)
//   equality failure check_eq(left, right, message)  -> message + both values, left first
//   presence check   require(optional, message)      -> message, or "value was absent"
//   bare check       bare_check(cond, "cond text")   -> "assertion failed: cond text"
//   setup failure    thrown by fixtures and the tool run themselves
//
// Messages are passed fully formed: callers append the values the message
// names, with nothing in between; a text read back from the home goes in
// through toolkit::shown_text, so a huge one is cut.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "toolkit/failure.h"
#include "toolkit/quote.h"
#include "toolkit/shown_text.h"

namespace suite {

inline void check(bool condition, std::string_view message) {
  if (!condition) toolkit::fail(std::string(message));
}
// The same with a message made only when the check fails, for a suite whose
// messages take some making (the robustness suite's name the input).
template <class MakeMessage>
  requires std::is_invocable_r_v<std::string, MakeMessage>
void check(bool condition, MakeMessage&& make_message) {
  if (!condition) toolkit::fail(make_message());
}

inline void bare_check(bool condition, std::string_view condition_text) {
  if (!condition) toolkit::fail("assertion failed: " + std::string(condition_text));
}

// How a value is shown inside an equality failure: texts in quoted form so
// hidden characters show, cut as the tool's output is (toolkit/shown_text.h),
// numbers in decimal.
inline std::string show_value(std::string_view text) {
  const std::size_t shown = toolkit::shown_length(text);
  std::string value = toolkit::quoted(text.substr(0, shown));
  if (shown < text.size()) value += toolkit::more_bytes_note(text.size() - shown);
  return value;
}
inline std::string show_value(const std::string& text) { return show_value(std::string_view(text)); }
inline std::string show_value(const char* text) { return show_value(std::string_view(text)); }
template <class T>
  requires std::is_integral_v<T>
std::string show_value(T number) {
  return std::to_string(number);
}

// Equality failure in the shape people know from assert_eq: the message, then
// the left value (what was seen, or the before-value) and the right value.
template <class L, class R>
void check_eq(const L& left, const R& right, std::string_view message) {
  if (left == right) return;
  std::string text = "assertion `left == right` failed: ";
  text += message;
  text += "\n  left: ";
  text += show_value(left);
  text += "\n right: ";
  text += show_value(right);
  toolkit::fail(std::move(text));
}

// Presence check. An empty message means the check has no words of its own:
// the failure then only says that the value was absent.
template <class T>
T require(std::optional<T> value, std::string_view message = {}) {
  if (!value) toolkit::fail(message.empty() ? std::string("value was absent") : std::string(message));
  return std::move(*value);
}

}  // namespace suite
