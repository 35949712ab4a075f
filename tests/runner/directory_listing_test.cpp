/*
 * Checks the two layers of a directory listing. The first tests feed next_readable_name a scripted
 * series of reads, so that failures a real file system rarely gives can be played at will; drain
 * calls it until it returns no name. The later ones run for_each_directory_entry on a fresh
 * directory and on paths that cannot be listed.
 */
#include "runner/directory_listing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "suite/home_dir.h"

namespace {

namespace fs = std::filesystem;
using Read = runner::ListingRead;

// Hands out the given reads one by one, then the end, and counts the calls.
struct ScriptedListing {
  std::vector<Read> reads;
  std::size_t calls = 0;

  // The count goes on past the end, so a drain that reaches the end of two reads leaves calls at
  // 3, not 2.
  Read operator()() { return calls < reads.size() ? reads[calls++] : (++calls, Read{}); }
};

Read entry(std::string name) { return {Read::Result::entry, std::move(name), false}; }
Read failed(bool moved_on) { return {Read::Result::failed, {}, moved_on}; }

std::vector<std::string> drain(ScriptedListing& listing) {
  std::vector<std::string> names;
  // Wraps the listing by reference: the caller reads calls from the same object afterwards.
  const auto read = [&listing] { return listing(); };
  while (auto name = runner::next_readable_name(read)) names.push_back(*name);
  return names;
}

TEST(DirectoryListing, AFailedEntryIsSkippedAndTheListingGoesOn) {
  ScriptedListing listing{{entry("a"), failed(true), failed(true), entry("b")}};
  EXPECT_EQ(drain(listing), (std::vector<std::string>{"a", "b"}));
}

TEST(DirectoryListing, AFailureThatCannotMoveOnEndsTheListingWithoutRetrying) {
  ScriptedListing listing{{entry("a"), failed(false), entry("never")}};
  EXPECT_EQ(drain(listing), std::vector<std::string>{"a"});
  // One call for "a" and one for the failure; a retry or a further read would make it 3.
  EXPECT_EQ(listing.calls, 2u);
}

TEST(DirectoryListing, GivesEveryEntryByItsFullPathBytesIncluded) {
  suite::HomeDir home;
  const std::string odd_name = "orphan\xff";
  fs::create_directory(home.path() / "perch");
  fs::create_directory(home.path() / odd_name);
  std::ofstream(home.path() / "file").close();
  // The target does not exist, so an entry is listed without being followed.
  fs::create_symlink("nowhere", home.path() / "link");
  std::set<fs::path> seen;
  runner::for_each_directory_entry(home.path(), [&](const fs::path& path) { seen.insert(path); });
  EXPECT_EQ(seen, (std::set<fs::path>{home.path() / "perch", home.path() / odd_name, home.path() / "file",
                                      home.path() / "link"}));
}

TEST(DirectoryListing, ADirectoryThatCannotBeOpenedListsNothing) {
  suite::HomeDir home;
  std::ofstream(home.path() / "file").close();
  for (const fs::path& path : {home.path() / "absent", home.path() / "file"}) {
    bool visited = false;
    runner::for_each_directory_entry(path, [&](const fs::path&) { visited = true; });
    EXPECT_FALSE(visited) << path;
  }
}

}  // namespace
