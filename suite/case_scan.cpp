/*
 * Finds marked cases in a source's text and writes the C++ headers that register them.
 * scan_source() works line by line, without parsing C++: it reads a mark, then checks that the
 * definition follows and that a table case has its rows. in_registry_order() sorts the collected
 * cases and rejects duplicates, and the two header functions print them in the order they are
 * given, so both need that sorted list. A broken rule throws MarkError with the file and line.
 */
#include "suite/case_scan.h"

#include <algorithm>
#include <string>

namespace suite::case_scan {

namespace {

struct Mark {
  Kind kind;
  std::string_view macro;  // with its opening parenthesis
};

// The parenthesis is part of the match, and no entry is a prefix of another, so their order here
// does not matter.
constexpr Mark kMarks[] = {
    {Kind::plain, "VC_CASE("}, {Kind::table, "VC_TABLE_CASE("}, {Kind::split, "VC_SPLIT_CASE("}};

std::string_view macro_name(Kind kind) {
  for (const Mark& mark : kMarks) {
    if (mark.kind == kind) return mark.macro.substr(0, mark.macro.size() - 1);
  }
  return {};
}

// `line` counts from one, so callers that hold an index into the lines add 1.
[[noreturn]] void fail_at(std::string_view file, std::size_t line, const std::string& what) {
  throw MarkError(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

// The views point into `text`, which must outlive them. Empty lines are kept so that indexes match
// line numbers, but a final line feed adds no extra line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

const Mark* mark_of(std::string_view line) {
  for (const Mark& mark : kMarks) {
    if (line.starts_with(mark.macro)) return &mark;
  }
  return nullptr;
}

std::size_t name_length(std::string_view text) {
  const std::size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_");
  return end == std::string_view::npos ? text.size() : end;
}

// The index of the line that ends the mark begun at `first`: the first
// that ends with `);`.
std::size_t end_of_mark(std::string_view file, const std::vector<std::string_view>& lines, std::size_t first) {
  // The search starts at the mark's own first line, so a mark on one line ends where it began.
  // Trimming lets blanks or a carriage return follow the `);`.
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (trimmed(lines[i]).ends_with(");")) return i;
  }
  fail_at(file, first + 1, "a case's mark ends with `);` at the end of a line; this one never does");
}

// The mark's text after `NAME,` up to its closing `);`.
std::string summary_of(const std::vector<std::string_view>& lines, std::size_t first, std::size_t last,
                       std::size_t start) {
  std::string text(lines[first].substr(start));
  for (std::size_t i = first + 1; i <= last; ++i) text += "\n" + std::string(lines[i]);
  text = std::string(trimmed(text));
  // Drops the closing `);`, which end_of_mark() has found at the end of this text. For
  // `VC_CASE(abc, "x");` the start is 8 + 3 + 1 = 12, the trimmed text is `"x");` and `"x"`
  // remains, quotes included.
  text.resize(text.size() - 2);
  return std::string(trimmed(text));
}

void expect_rows_beside(std::string_view file, const std::vector<std::string_view>& lines, const MarkedCase& marked,
                        std::size_t mark_line) {
  const std::string rows = "std::vector<std::string> " + marked.name + "_rows() {";
  // The whole file is searched, so the rows may stand before or after the mark.
  if (std::ranges::any_of(lines, [&](std::string_view line) { return line.starts_with(rows); })) return;
  fail_at(file, mark_line, "table case `" + marked.name + "` has no rows beside it: define `" + rows +
                               "` in the same file, at the start of a line");
}

// The case marked at lines[first]; `last` becomes the mark's last line.
MarkedCase read_mark(std::string_view file, const std::vector<std::string_view>& lines, std::size_t first,
                     const Mark& mark, std::size_t& last) {
  const std::string_view rest = lines[first].substr(mark.macro.size());
  const std::size_t length = name_length(rest);
  // The size test comes before rest[length] is read, as a name that runs to the end of the line
  // leaves no character there.
  if (length == 0 || length == rest.size() || (rest[length] != ')' && rest[length] != ',')) {
    fail_at(file, first + 1, "a case's mark is `" + std::string(mark.macro) + "name);` or `" +
                                 std::string(mark.macro) +
                                 "name, summary);`, the name in lower case letters, digits and underscores");
  }
  // The line stays 0 until expect_definition_after() fills it in.
  MarkedCase marked{std::string(rest.substr(0, length)), mark.kind, std::string(file), 0, {}};
  last = end_of_mark(file, lines, first);
  if (rest[length] == ',') {
    marked.summary = summary_of(lines, first, last, mark.macro.size() + length + 1);
    if (marked.summary.empty()) fail_at(file, first + 1, "case `" + marked.name + "` has an empty summary");
  } else if (last != first || trimmed(rest.substr(length)) != ");") {
    fail_at(file, first + 1, "case `" + marked.name + "`: nothing follows the name's `)` in its mark but `;`");
  }
  return marked;
}

void expect_definition_after(std::string_view file, const std::vector<std::string_view>& lines, std::size_t last,
                             MarkedCase& marked) {
  const std::string definition = "void " + marked.name + "() {";
  if (last + 1 < lines.size() && lines[last + 1].starts_with(definition)) {
    marked.line = static_cast<unsigned>(last + 2);
    return;
  }
  fail_at(file, last + 2, "case `" + marked.name + "` is marked, but the line after its mark is not `" + definition +
                              "`: a case is defined as `" + definition + "` at the start of the line after its mark");
}

// Makes a C++ string literal of a name or path; only quotes and backslashes are escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string declarations(const std::vector<MarkedCase>& cases) {
  std::string text;
  for (const MarkedCase& marked : cases) {
    text += "void " + marked.name + "();\n";
    if (marked.kind == Kind::table) text += "std::vector<std::string> " + marked.name + "_rows();\n";
  }
  return text;
}

std::string entry(const MarkedCase& marked) {
  // Indexed by the value of Kind, so these names must stay in the order of its enumerators.
  static constexpr std::string_view kMakers[] = {"entry", "table_entry", "split_entry"};
  std::string text = "    ::suite::" + std::string(kMakers[static_cast<int>(marked.kind)]) + "(" +
                     quoted(marked.name) + ", &::suite::case_function<&" + marked.name + ">, {" +
                     quoted(marked.file) + ", " + std::to_string(marked.line) + "}";
  if (marked.kind == Kind::table) text += ", &" + marked.name + "_rows";
  return text + "),\n";
}

}  // namespace

std::vector<MarkedCase> scan_source(std::string_view file, std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  std::vector<MarkedCase> cases;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Mark* mark = mark_of(lines[i]);
    if (mark == nullptr) continue;
    std::size_t last = i;
    MarkedCase marked = read_mark(file, lines, i, *mark, last);
    expect_definition_after(file, lines, last, marked);
    if (marked.kind == Kind::table) expect_rows_beside(file, lines, marked, i + 1);
    cases.push_back(std::move(marked));
    // Continues after the mark's last line, so that a summary line that looks like a mark is not
    // taken for another case.
    i = last;
  }
  return cases;
}

std::vector<MarkedCase> in_registry_order(std::vector<MarkedCase> cases, bool summaries_required) {
  // Sorting brings equal names together, so comparing neighbours finds each duplicate. As the sort
  // is stable, the error is placed at the case that came later in the input and names the earlier
  // one as "also at".
  std::ranges::stable_sort(cases, {}, &MarkedCase::name);
  for (std::size_t i = 1; i < cases.size(); ++i) {
    if (cases[i - 1].name != cases[i].name) continue;
    fail_at(cases[i].file, cases[i].line,
            "case `" + cases[i].name + "` is defined twice; also at " + cases[i - 1].file + ":" +
                std::to_string(cases[i - 1].line) + ": a case's name is unique in its suite");
  }
  for (const MarkedCase& marked : cases) {
    if (!summaries_required || !marked.summary.empty()) continue;
    // `line` is the definition's, so one less is the mark's last line. A case with no summary here
    // has a mark of one line, since read_mark() refuses an empty summary after a comma.
    fail_at(marked.file, marked.line - 1,
            "case `" + marked.name + "` has no summary: mark it `" + std::string(macro_name(marked.kind)) + "(" +
                marked.name + ", R\"(what it proves, one sentence of markdown)\");`");
  }
  return cases;
}

std::string registry_header(std::string_view ns, const std::vector<MarkedCase>& cases) {
  std::string text =
      "// Generated by suite/case_registry.cmake from the cases marked in the suite's sources.\n#pragma once\n\n"
      "#include <array>\n#include <string>\n#include <vector>\n\n#include \"suite/registry_entry.h\"\n\n";
  // The declarations come before the array because its entries take the addresses of these
  // functions.
  text += "namespace " + std::string(ns) + " {\n\n" + declarations(cases) + "\n";
  text += "// Ascending byte order of the names, each with where it is defined.\n";
  text += "inline constexpr std::array<::suite::Trial, " + std::to_string(cases.size()) + "> kRegistry{{\n";
  for (const MarkedCase& marked : cases) text += entry(marked);
  // Compiling the generated header checks the order again, so a list that was not sorted first
  // fails the build.
  text += "}};\n\nstatic_assert(::suite::names_ascend(kRegistry), "
          "\"registry order is ascending byte order of unique names\");\n\n";
  return text + "}  // namespace " + std::string(ns) + "\n";
}

std::string summaries_header(std::string_view ns, const std::vector<MarkedCase>& cases) {
  std::string text =
      "// Generated by suite/case_registry.cmake from the cases marked in the suite's sources.\n#pragma once\n\n"
      "#include <array>\n\n#include \"suite/case_summary.h\"\n\n";
  text += "namespace " + std::string(ns) + " {\n\n// What each case proves, in the registry's order.\n";
  text += "inline constexpr std::array<::suite::CaseSummary, " + std::to_string(cases.size()) +
          "> kCaseSummaries{{\n";
  // The name is quoted here, but the summary goes in as it stands: it is still the source text of
  // its string literals, raw ones included, and quoting it would change its meaning.
  for (const MarkedCase& marked : cases) text += "    {" + quoted(marked.name) + ", " + marked.summary + "},\n";
  return text + "}};\n\n}  // namespace " + std::string(ns) + "\n";
}

}  // namespace suite::case_scan
