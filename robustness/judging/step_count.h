#pragma once
// The step count a version-change block shows in its <step_count> element.

#include <optional>
#include <string_view>

namespace robustness {

// Absent when the element is missing or holds no whole decimal number.
std::optional<long long> step_count_in(std::string_view body);

}  // namespace robustness
