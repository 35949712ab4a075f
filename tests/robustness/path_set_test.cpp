// The set of paths the frame keeps (path_set.h): each path once, in path
// order.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "robustness/frame/path_set.h"

namespace {

namespace fs = std::filesystem;

TEST(PathSet, KeepsEachPathOnceInPathOrder) {
  robustness::PathSet set;
  for (const char* path : {"b", "a/c", "a-b", "a", "a/c"}) set.insert(path);
  EXPECT_EQ(set.paths(), (std::vector<fs::path>{"a", "a/c", "a-b", "b"}));
  EXPECT_TRUE(set.contains("a-b"));
  EXPECT_FALSE(set.contains("a/b"));
  robustness::PathSet more;
  more.insert("c");
  set.insert(more);
  EXPECT_TRUE(set.contains("c"));
  EXPECT_EQ(set.size(), 5u);
}

}  // namespace
