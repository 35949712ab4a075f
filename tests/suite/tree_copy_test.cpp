/*
 * Builds directory trees under a suite::HomeDir and checks what suite::copy_tree leaves beside
 * them, or how it refuses.
 */
#include "suite/tree_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/home_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TreeCopy, CopiesFilesLinksAndDirectories) {
  suite::HomeDir home;
  fs::create_directories(home.path() / "from" / "perch");
  std::ofstream(home.path() / "from" / "perch" / "info.json") << "{}";
  fs::create_symlink("perch/info.json", home.path() / "from" / "link");
  suite::copy_tree(home.path() / "from", home.path() / "to");
  EXPECT_TRUE(fs::is_regular_file(home.path() / "to" / "perch" / "info.json"));
  // read_symlink gives the target as stored and throws on anything but a link, so a copy that
  // followed the link or rewrote its relative target fails here.
  EXPECT_EQ(fs::read_symlink(home.path() / "to" / "link"), "perch/info.json");
}

// A tree a tool made far deeper than any home is refused, not recursed into.
TEST(TreeCopy, ATreeTooDeepIsRefusedNamingWhere) {
  suite::HomeDir home;
  fs::path deep = home.path() / "from";
  // 200 nested directories, well past the 64 levels named in the expected message.
  for (int level = 0; level < 200; ++level) deep /= "d";
  fs::create_directories(deep);
  try {
    suite::copy_tree(home.path() / "from", home.path() / "to");
    // Reached only when nothing was thrown; an exception of another type passes the handler and
    // fails the test too.
    FAIL() << "copied";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("more than 64 levels deep"), std::string::npos) << error.what();
  }
}

}  // namespace
