#pragma once
// Faults that only the tool's inside can have, for the broken-tool matrix.
// Compiled in only with VESK_FAULT_SWITCH, which only the test build
// `vesk_faulty` defines; there VESK_FAULT names the one fault to commit. In
// the shipped vesk every fault is off at compile time.
//
//   no_sentinel_lock   the sentinel lock is not taken (sentinel_lock.cpp)

// vesk_faulty compiles again only the files listed in kFaultSwitchSources
// (vesk/CMakeLists.txt); any other file that used the switch would keep it
// off there too.
#ifdef VESK_NO_FAULT_SWITCH
#error "a file that uses the fault switch must be listed in kFaultSwitchSources"
#endif

#include <cstdlib>
#include <string_view>

namespace vesk {

#ifdef VESK_FAULT_SWITCH
inline constexpr bool kFaultSwitch = true;
#else
inline constexpr bool kFaultSwitch = false;
#endif

// Use as `if constexpr (kFaultSwitch) { if (fault_chosen("name")) ... }`, so
// that without the switch not even the fault's name is compiled in.
inline bool fault_chosen(std::string_view fault) noexcept {
  const char* chosen = std::getenv("VESK_FAULT");
  return chosen != nullptr && fault == chosen;
}

}  // namespace vesk
