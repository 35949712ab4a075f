#pragma once
// What every registry is built from: the entries that suite/case_scan.cpp
// writes into a suite's generated registry for each case marked where it is
// defined (case_marker.h), the adapter that is each entry's case function,
// and the order check (ascending byte order of unique names) each registry
// makes at compile time.

#include <cstddef>
#include <span>
#include <string_view>

#include "suite/trial.h"

namespace suite {

// The case function the harness calls: it runs the case, and returning is
// passing. Alike for every entry.
template <void (*Case)()>
void case_function() {
  Case();
}

// An entry that expects no failure, whose function is defined at `definition`.
constexpr Trial entry(const char* name, CaseFunction function, SourceLocation definition) {
  return Trial{name, false, nullptr, ExpectedFailure{ExpectedFailure::Mode::none, nullptr}, function, definition};
}

// The same for a case that splits its own work across shards (Trial::split_across_shards).
constexpr Trial split_entry(const char* name, CaseFunction function, SourceLocation definition) {
  Trial trial = entry(name, function, definition);
  trial.split_across_shards = true;
  return trial;
}

// The same for a table case, whose rows `rows` labels.
constexpr Trial table_entry(const char* name, CaseFunction function, SourceLocation definition, RowLabels rows) {
  Trial trial = entry(name, function, definition);
  trial.rows = rows;
  return trial;
}

constexpr bool names_ascend(std::span<const Trial> trials) {
  for (std::size_t i = 1; i < trials.size(); ++i) {
    if (std::string_view(trials[i - 1].name) >= std::string_view(trials[i].name)) return false;
  }
  return true;
}

}  // namespace suite
