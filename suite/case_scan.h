#pragma once
// The build's scan of a suite's sources for its cases. A case is marked
// where it is defined (suite/case_marker.h); the scan turns a target's
// marks into its registry's data (suite/case_registry.cmake): the
// declarations, the entries in ascending byte order of the names, each with
// the file and line of its definition, and the cases' summaries. A mark the
// registry could not be built from stops the build here, with the file and
// line and what to write instead: no mark reaches the registry unchecked.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace suite::case_scan {

// A case as its mark names it: plain (VC_CASE), a table whose rows are
// trials (VC_TABLE_CASE), or one that splits its work across the shards
// (VC_SPLIT_CASE).
enum class Kind { plain, table, split };

struct MarkedCase {
  std::string name;
  Kind kind = Kind::plain;
  std::string file;  // as given, relative to the project root
  unsigned line = 0;  // of `void name() {`
  // The mark's text after the name, as written (string literals, copied as
  // they are into the summaries); empty: the mark gives none.
  std::string summary;
};

// Thrown with "FILE:LINE: what is wrong".
struct MarkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The cases `text` (the source `file`) marks, in the order written.
std::vector<MarkedCase> scan_source(std::string_view file, std::string_view text);

// The cases of all sources, in ascending byte order of the names. Throws on
// a name marked twice and, when `summaries_required`, on a case whose mark
// has no summary.
std::vector<MarkedCase> in_registry_order(std::vector<MarkedCase> cases, bool summaries_required);

// The generated headers: the cases' declarations and `kRegistry` in
// namespace `ns`; and their summaries, `kCaseSummaries` (suite/case_summary.h).
std::string registry_header(std::string_view ns, const std::vector<MarkedCase>& cases);
std::string summaries_header(std::string_view ns, const std::vector<MarkedCase>& cases);

}  // namespace suite::case_scan
