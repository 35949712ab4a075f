/*
 * Cuts out the text between the first opening tag and the next closing one, and accepts it only if
 * it parses as a number from end to end.
 */
#include "robustness/judging/step_count.h"

#include <charconv>

namespace robustness {

std::optional<long long> step_count_in(std::string_view body) {
  constexpr std::string_view kOpen = "<step_count>";
  const std::size_t open = body.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view rest = body.substr(open + kOpen.size());
  const std::size_t close = rest.find("</step_count>");
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  long long count = 0;
  const char* end = rest.data() + close;
  const auto [stop, error] = std::from_chars(rest.data(), end, count);
  // "12x" stops at the x, short of end; too many digits set error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return count;
}

}  // namespace robustness
