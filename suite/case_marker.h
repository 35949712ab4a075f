#pragma once
// How a case is marked where it is defined, so that the build registers it
// (suite/case_registry.cmake): the mark at the start of a line, ending with
// `);` at the end of a line, and on the next line the definition,
// `void name() {`. The name is in lower case letters, digits and underscores.
//
//   VC_CASE(name);                   a case
//   VC_CASE(name, R"(summary)");     a case with what it proves, a sentence of
//                                    markdown in string literals (a suite that
//                                    prints its cases' summaries needs one on each)
//   VC_TABLE_CASE(name, ...);        a table case: in the same file,
//                                    `std::vector<std::string> name_rows() {`
//                                    gives its rows' labels, each row a trial of
//                                    its own (table_rows.h)
//   VC_SPLIT_CASE(name, ...);        a case in every shard, which does the share
//                                    case_shard() gives it (case_context.h)
//
// The mark declares the case (a table's rows too) and checks that its
// summary is a text; the build copies the summary into the suite's
// kCaseSummaries (case_summary.h).

#include <string>
#include <string_view>
#include <vector>

namespace suite {

consteval bool is_case_summary(std::string_view text) { return !text.empty(); }

}  // namespace suite

#define VC_CASE_SUMMARY_(...) \
  static_assert(::suite::is_case_summary(__VA_ARGS__), "a case's summary is a text saying what it proves");

#define VC_CASE(name, ...) __VA_OPT__(VC_CASE_SUMMARY_(__VA_ARGS__)) void name()
#define VC_SPLIT_CASE(name, ...) VC_CASE(name __VA_OPT__(, ) __VA_ARGS__)
#define VC_TABLE_CASE(name, ...) \
  __VA_OPT__(VC_CASE_SUMMARY_(__VA_ARGS__)) std::vector<std::string> name##_rows(); void name()
