#include "fslayer/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_folder.h"

namespace {

struct Listing {
  bool listed = false;
  std::vector<std::string> names;  // sorted
};

Listing List(const std::string& path) {
  Listing listing;
  listing.listed = OSListFolder(
      path.c_str(),
      [](void* context, const char* name) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(name);
      },
      &listing.names);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

}  // namespace

// Every kind of entry once, by the name the file system stores: a name that only the Windows
// character set spells (0xE9), one that begins with a dot, a folder and its own files not.
TEST(FolderListing, ListsEveryEntryOnceWithoutTheFolderItselfOrItsParent) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  folder.WriteFile(".hidden", "");
  folder.WriteFile("Caf\xe9.qb5", "yy");
  const std::string sub = folder.MakeFolder("Runtime");
  folder.WriteFile("Runtime" + std::string(1, kPathSeparator) + "inner.dll", "z");
  const std::vector<std::string> expected = {".hidden", "Caf\xe9.qb5", "Runtime", "Sales.qb5"};
  for (const std::string& path :
       {folder.path(), folder.path().substr(0, folder.path().size() - 1)}) {
    const Listing listing = List(path);
    EXPECT_TRUE(listing.listed) << path;
    EXPECT_EQ(listing.names, expected) << path;
  }
}

TEST(FolderListing, AnEmptyFolderIsListedWithNothingInIt) {
  TestFolder folder;
  const Listing listing = List(folder.MakeFolder("Empty"));
  EXPECT_TRUE(listing.listed);
  EXPECT_TRUE(listing.names.empty());
}

// A path that names no folder visits nothing, whatever it names instead.
TEST(FolderListing, WhatIsNoFolderIsNotListed) {
  TestFolder folder;
  folder.WriteFile("file.qb5", "x");
  const std::string tooLong = folder.path() + std::string(kPathBufferSize, 'a');
  for (const std::string& path :
       {folder.Join("missing"), folder.Join("missing") + kPathSeparator + "deeper",
        folder.Join("file.qb5"), tooLong, std::string()}) {
    const Listing listing = List(path);
    EXPECT_FALSE(listing.listed) << path;
    EXPECT_TRUE(listing.names.empty()) << path;
  }
}
