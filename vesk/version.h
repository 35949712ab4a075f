#pragma once
// The version built into the tool: the project's version, handed over by
// the build as VESK_VERSION.

#include <string_view>

#ifndef VESK_VERSION
#error "VESK_VERSION must be defined by the build"
#endif

namespace vesk {

inline constexpr std::string_view kBuiltinVersion = VESK_VERSION;

}  // namespace vesk
