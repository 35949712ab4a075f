/*
 * Keeps each failing example as a JSON file whose name is a hash of its text, with a count of
 * passes stored inside the document itself. Saving sets that count to zero, each pass raises it or
 * removes the file, and reading the text back strips it. The directory is settled once, at
 * construction; without one, saving and listing yield nothing.
 */
#include "robustness/run/example_memory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "toolkit/environment.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassesMember = "passed_in_a_row";

std::optional<fs::path> memory_directory() {
  if (const std::optional<std::string> chosen = toolkit::get_env(kMemoryVariable)) {
    // Set but empty ends the search here, where an empty XDG_CACHE_HOME or HOME merely moves on to
    // the next choice.
    if (chosen->empty()) return std::nullopt;
    return fs::path(*chosen);
  }
  const std::optional<std::string> cache = toolkit::get_env("XDG_CACHE_HOME");
  if (cache && !cache->empty()) return fs::path(*cache) / "version_changelog" / "examples";
  const std::optional<std::string> home = toolkit::get_env("HOME");
  if (home && !home->empty()) return fs::path(*home) / ".cache" / "version_changelog" / "examples";
  return std::nullopt;
}

std::optional<nlohmann::json> read_document(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  return doc;
}

// Written beside and renamed over, so that a run cut short leaves the old
// text or the new one.
bool write_document(const fs::path& path, const nlohmann::json& doc) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!out.flush()) return false;
  }
  // The block above has closed the stream, so a complete file takes the old one's place.
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

std::string name_for(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a: a stable name for the same example
  // Without the cast, a byte from 0x80 up could sign-extend and alter the high bits, giving other
  // names where char is signed.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  char name[40];
  std::snprintf(name, sizeof name, "example-%016llx.json", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

ExampleMemory::ExampleMemory() : dir_(memory_directory()) {}

std::vector<fs::path> ExampleMemory::saved() const {
  std::vector<fs::path> out;
  if (!dir_) return out;
  std::error_code ec;
  // A missing directory sets ec, so the list is simply empty.
  for (fs::directory_iterator it(*dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A temporary left by a cut-short write ends in ".json.tmp" and is passed over.
    if (name.starts_with("example-") && name.ends_with(".json")) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<fs::path> ExampleMemory::save(const std::string& text) const {
  if (!dir_) return std::nullopt;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  std::error_code ec;
  fs::create_directories(*dir_, ec);
  // Hashed from the text as given, before the count goes in, so saving the same text again
  // overwrites its own file.
  const fs::path path = *dir_ / name_for(text);
  doc[kPassesMember] = 0;
  if (ec || !write_document(path, doc)) return std::nullopt;
  return path;
}

bool ExampleMemory::passed(const fs::path& example) const {
  std::optional<nlohmann::json> doc = read_document(example);
  // From 0, two passes store 1 and 2, and the third reaches 3 and removes the file. A document
  // that cannot be read counts as 3 at once.
  const unsigned passes = doc ? doc->value(kPassesMember, 0u) + 1 : kPassesToForget;
  std::error_code ec;
  if (passes >= kPassesToForget) return fs::remove(example, ec);
  (*doc)[kPassesMember] = passes;
  write_document(example, *doc);
  return false;
}

std::optional<std::string> ExampleMemory::text_of(const fs::path& example) {
  std::optional<nlohmann::json> doc = read_document(example);
  if (!doc) return std::nullopt;
  doc->erase(kPassesMember);
  return doc->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace robustness
