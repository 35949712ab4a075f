// vc_case_scan: the build step of suite/case_registry.cmake. Reads the
// sources named (relative to --root), and writes the registry header and,
// with --summaries, the summaries header; each file only when its text
// changes, so that an edit that moves no case rebuilds nothing. A wrong mark
// ends it with status 1 and "error: FILE:LINE: …".
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "suite/case_scan.h"

namespace {

namespace fs = std::filesystem;
namespace scan = suite::case_scan;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_if_changed(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && read_file(path) == text) return;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"writes a suite's registry from the cases marked in its sources"};
  std::string root, ns, registry, summaries;
  std::vector<std::string> sources;
  app.add_option("--root", root, "the project root the sources are relative to")->required();
  app.add_option("--namespace", ns, "the registry's namespace")->required();
  app.add_option("--registry", registry, "the registry header to write")->required();
  app.add_option("--summaries", summaries, "the summaries header to write; every case then needs a summary");
  app.add_option("SOURCES", sources, "the target's sources");
  CLI11_PARSE(app, argc, argv);
  try {
    std::vector<scan::MarkedCase> cases;
    for (const std::string& source : sources) {
      for (scan::MarkedCase& marked : scan::scan_source(source, read_file(fs::path(root) / source))) {
        cases.push_back(std::move(marked));
      }
    }
    cases = scan::in_registry_order(std::move(cases), !summaries.empty());
    write_if_changed(registry, scan::registry_header(ns, cases));
    if (!summaries.empty()) write_if_changed(summaries, scan::summaries_header(ns, cases));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
