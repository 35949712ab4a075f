#pragma once
// What every registry is built from, in one form: VC_CASE(name) for each
// case, where `name` is a function of the registry's namespace defined as
// `void name() {` at the start of a line, and kDefinitions the header that
// suite/case_definitions.cmake generates for the suite's sources. Besides:
// the adapter that is each entry's case function, and the order check
// (ascending byte order of unique names) each registry makes at compile time.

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

// Where `name` is defined, from a generated kDefinitions. A name defined
// nowhere stops the build: a throw is no constant expression.
template <class Definitions>
constexpr SourceLocation definition_of(const Definitions& definitions, std::string_view name) {
  for (const auto& definition : definitions) {
    if (name == definition.name) return definition.location;
  }
  throw "case function not defined where the registry's definitions were looked for";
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

// One registry entry: the case `name`, found in the kDefinitions in scope.
#define VC_CASE(name) \
  ::suite::entry(#name, &::suite::case_function<&name>, ::suite::definition_of(kDefinitions, #name))

// The entry of a case that is in every shard and splits its work by
// suite::case_shard() (case_context.h).
#define VC_SPLIT_CASE(name) \
  ::suite::split_entry(#name, &::suite::case_function<&name>, ::suite::definition_of(kDefinitions, #name))

// The entry of a table case: `name` runs the row that suite::current_row()
// (table_rows.h) names, and `name_rows` gives the labels of its rows.
#define VC_TABLE_CASE(name)                                                                                      \
  ::suite::table_entry(#name, &::suite::case_function<&name>, ::suite::definition_of(kDefinitions, #name), \
                       &name##_rows)
