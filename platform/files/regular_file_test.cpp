#include "platform/files/regular_file.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/files/testing/spoiled_file.h"

namespace nubrel::platform::files {
namespace {

using nubrel::testing::TempFolder;

TEST(RegularFile, ReadsARegularFileOrALinkToOneWithinTheLimit) {
  TempFolder folder;
  nubrel::testing::write_file(folder / "data.json", "12345");
  std::filesystem::create_symlink(folder / "data.json", folder / "link.json");
  EXPECT_EQ(read_regular_file(folder / "data.json", 5), "12345");
  EXPECT_EQ(read_regular_file(folder / "link.json", 5), "12345");
  EXPECT_EQ(read_regular_file(folder / "data.json", 4), std::nullopt);
  EXPECT_EQ(read_regular_file(folder / "missing.json", 5), std::nullopt);
}

TEST(RegularFile, NothingElseIsReadAndNothingBlocks) {
  TempFolder folder;
  for (const auto& spoiled : files::testing::spoiled_files()) {
    files::testing::spoil_file(folder / "data.json", spoiled.spoil, 1024);
    EXPECT_EQ(read_regular_file(folder / "data.json", 1024), std::nullopt) << spoiled.name;
  }
}

}  // namespace
}  // namespace nubrel::platform::files
