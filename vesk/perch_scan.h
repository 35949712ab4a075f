#pragma once
// The scan behind find_self_perch: the lowest index in [0, count) whose item
// passes a test. A test opens and reads a file, so with many perches the
// scan is bound by system calls and the kernel's path lookups, which run in
// parallel; from kParallelScanFrom items up it runs on several threads.

#include <cstddef>
#include <functional>
#include <optional>

namespace vesk {

inline constexpr std::size_t kParallelScanFrom = 512;
inline constexpr unsigned kMaxScanThreads = 8;

using IndexTest = std::function<bool(std::size_t)>;

// Calls make_test once on each thread that scans (so that each has buffers
// of its own; it must be safe to call concurrently), and the test on each
// index at most once. Items are handed out in rising order and a thread
// stops once a match below its next item is known, so the lowest passing
// index wins as in a serial scan. When no thread can be started the calling
// thread scans alone. An exception from a test ends the scan and is
// rethrown here.
std::optional<std::size_t> first_passing_index(std::size_t count, const std::function<IndexTest()>& make_test);

}  // namespace vesk
