#include "bench/perch_farm.h"

#include <dirent.h>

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

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

std::string perch_id(std::size_t index) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "perch-%05zu", index);
  return buffer;
}

// A listening instance of another session: same layout and mode as the
// suite's perch, only the session differs.
void make_foreign_perch(const fs::path& home, const std::string& id, std::size_t index) {
  fs::path dir = fixtures::perch_dir(home, id);
  fixtures::create_directories(dir);
  fixtures::write_whole_file(dir / "ready", "");
  fixtures::write_whole_file(dir / "info.json", fixtures::descriptor_json(id, "listen",
                                                                          "other-session-" + std::to_string(index),
                                                                          "listener"));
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

std::string make_perch_farm(const fs::path& home, std::size_t count) {
  if (count == 0) throw std::invalid_argument("a perch farm needs at least one perch");
  for (std::size_t i = 0; i < count; ++i) make_foreign_perch(home, perch_id(i), i);
  std::vector<std::string> order = directory_order(home / "veskery");
  std::string self = order.back();
  fixtures::make_perch(home, self);  // rewrites the descriptor in place; the order stays
  if (directory_order(home / "veskery").back() != self) {
    throw std::runtime_error("the session's perch moved in directory order");
  }
  return self;
}

}  // namespace bench
