#pragma once
// One registry entry. Every field is fixed at build time; the registry is a
// static array of these that lives as long as the process.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace suite {

// What failure, if any, the entry expects. `none` in the product registry.
struct ExpectedFailure {
  enum class Mode { none, any, containing };
  Mode mode = Mode::none;
  const char* text = nullptr;  // for `containing`: the message must contain it
};

// The case function: the adapter that calls a scenario. It passes by
// returning and fails by throwing (a `toolkit::Failure` or anything else).
using CaseFunction = void (*)();

// Where the case's function is defined, relative to the project root;
// reports point there. No file: not known (the harness's own tests).
struct SourceLocation {
  const char* file = nullptr;
  unsigned line = 0;
};

// A table case's rows, by label, in the table's order (see table_rows.h).
using RowLabels = std::vector<std::string> (*)();

struct Trial {
  const char* name;
  bool ignored;
  const char* ignore_reason;  // nullptr when absent
  ExpectedFailure expected_failure;
  CaseFunction function;
  SourceLocation definition{};
  // A case that splits its own work across the shards of a sharded run: it
  // is in every shard and takes its share by case_shard() (case_context.h).
  bool split_across_shards = false;
  // A table case: each row is a trial of its own, `NAME/LABEL`, and the
  // case's own verdict is its rows' (table_rows.h). Null: no rows.
  RowLabels rows = nullptr;
  // A row's trial: the label its case function runs alone. Null: none.
  const char* row = nullptr;
  const Trial* table = nullptr;  // a row's table case
};

using Registry = std::span<const Trial>;

}  // namespace suite
