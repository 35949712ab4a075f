#include "bench/perch_farm.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "fixtures/file_io.h"
#include "fixtures/perch.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Above every foreign name in byte order: 's' > 'p'.
constexpr const char* kForeignPrefix = "perch-";
constexpr const char* kSelfPrefix = "session-";
constexpr int kMaxBatches = 20;

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

std::string numbered(const char* prefix, std::size_t index) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%05zu", prefix, index);
  return buffer;
}

// A listening instance of another session: the suite's perch in all but
// the session.
void make_foreign_perch(const fs::path& home, std::size_t index) {
  std::string id = numbered(kForeignPrefix, index);
  fs::path dir = fixtures::perch_dir(home, id);
  fixtures::create_directories(dir);
  fixtures::write_whole_file(dir / "ready", "");
  fixtures::write_whole_file(dir / "info.json", fixtures::descriptor_json(id, "listen",
                                                                          "other-session-" + std::to_string(index),
                                                                          "listener"));
}

void remove_empty_directory(const fs::path& dir) {
  std::error_code ec;
  fs::remove(dir, ec);
  if (ec) throw std::system_error(ec, "remove " + dir.native());
}

// Adds `batch` empty candidate directories, looks which entry readdir gives
// last, and keeps that one if it is a candidate. Every other candidate of
// the batch is removed again; removal does not reorder what remains.
std::string try_batch(const fs::path& veskery, std::size_t first, std::size_t batch) {
  std::vector<std::string> names;
  for (std::size_t k = first; k < first + batch; ++k) {
    names.push_back(numbered(kSelfPrefix, k));
    fixtures::create_directories(veskery / names.back());
  }
  std::string last = directory_order(veskery).back();
  bool ours = std::find(names.begin(), names.end(), last) != names.end();
  for (const std::string& name : names) {
    if (!ours || name != last) remove_empty_directory(veskery / name);
  }
  return ours ? last : "";
}

}  // namespace

std::vector<std::string> directory_order(const fs::path& directory) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) throw std::system_error(errno, std::generic_category(), "opendir " + directory.native());
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) throw std::system_error(errno, std::generic_category(), "readdir");
      break;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

PerchFarm make_perch_farm(const fs::path& home, std::size_t count) {
  if (count == 0) throw std::invalid_argument("a perch farm needs at least one perch");
  fs::path veskery = home / "veskery";
  fixtures::create_directories(veskery);
  for (std::size_t i = 0; i + 1 < count; ++i) make_foreign_perch(home, i);

  // A batch as large as the directory wins about half the time.
  PerchFarm farm;
  std::size_t batch = std::max<std::size_t>(count, 16);
  for (int b = 0; b < kMaxBatches && farm.self_perch.empty(); ++b) {
    farm.self_perch = try_batch(veskery, farm.candidates_tried, batch);
    farm.candidates_tried += batch;
  }
  if (farm.self_perch.empty()) {
    // A file system that never puts a new entry last (newest first): the
    // session's perch is then last in name order only.
    farm.self_perch = numbered(kSelfPrefix, farm.candidates_tried);
  }
  fixtures::make_perch(home, farm.self_perch);
  farm.last_in_directory_order = directory_order(veskery).back() == farm.self_perch;
  return farm;
}

}  // namespace bench
