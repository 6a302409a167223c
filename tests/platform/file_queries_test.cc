#include "platform/file_queries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_files.h"

namespace orvanex::host {
namespace {

using orvanex::testing::TempDir;
using orvanex::testing::WriteFile;

// The same file by a second name is the same file; a copy of it, or a file
// that is not there, is not.
TEST(FileQueries, SameFileIsDecidedByTheFileNotByItsName) {
  TempDir dir;
  WriteFile(dir / "SCREEN", "w");
  WriteFile(dir / "COPY", "w");
  std::filesystem::create_hard_link(dir / "SCREEN", dir / "LINK");
  const File screen = OpenForReading(dir / "SCREEN");
  ASSERT_TRUE(screen.IsOpen());
  EXPECT_TRUE(IsSameFile(screen, dir / "SCREEN"));
  EXPECT_TRUE(IsSameFile(screen, dir / "LINK"));
  EXPECT_FALSE(IsSameFile(screen, dir / "COPY"));
  EXPECT_FALSE(IsSameFile(screen, dir / "MISSING"));
  EXPECT_FALSE(IsSameFile(screen, ""));
  EXPECT_FALSE(IsSameFile(File(), dir / "SCREEN"));
}

TEST(FileQueries, AFolderIsAFolderAndNothingElseIs) {
  TempDir dir;
  WriteFile(dir / "FILE", "f");
  std::filesystem::create_directory(dir / "WORK");
  EXPECT_TRUE(IsFolder(dir / "WORK"));
  EXPECT_TRUE(IsFolder(dir / "WORK" + "\\"));
  EXPECT_FALSE(IsFolder(dir / "FILE"));
  EXPECT_FALSE(IsFolder(dir / "MISSING"));
  EXPECT_FALSE(IsFolder(""));
}

}  // namespace
}  // namespace orvanex::host
