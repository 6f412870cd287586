#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/testing/temp_folder.h"

namespace nubrel {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

class AtomicFile : public ::testing::Test {
 protected:
  void TearDown() override { inject_file_fault_for_testing(std::nullopt); }
  TempFolder folder_;
};

TEST_F(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  write_file(folder_ / "data.json", "old");
  ASSERT_TRUE(write_file_atomically(folder_ / "data.json", folder_ / "data.1.tmp", "new").ok());
  EXPECT_EQ(read_file(folder_ / "data.json"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data.1.tmp"));

  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "data.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AtomicFile, AnInterruptedWriteLeavesTheOldFileIntact) {
  struct Case {
    FileStep step;
    const char* expected_content;
  };
  // Once the rename has happened the new content is in place even if the folder flush fails.
  const Case cases[] = {
      {FileStep::create, "old"},  {FileStep::write, "old"},       {FileStep::flush, "old"},
      {FileStep::rename, "old"},  {FileStep::flush_folder, "new"},
  };
  for (const auto& c : cases) {
    write_file(folder_ / "data.json", "old");
    inject_file_fault_for_testing(c.step);
    Status status = write_file_atomically(folder_ / "data.json", folder_ / "data.tmp", "new");
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(status.ok()) << static_cast<int>(c.step);
    EXPECT_EQ(status.error(), "config_unavailable");
    EXPECT_EQ(read_file(folder_ / "data.json"), c.expected_content) << static_cast<int>(c.step);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "data.tmp")) << static_cast<int>(c.step);
  }
}

TEST_F(AtomicFile, FailsWhenTheFolderIsMissing) {
  auto missing = folder_ / "missing";
  EXPECT_EQ(write_flushed_file(missing / "x.tmp", "x").error(), "config_unavailable");
  EXPECT_EQ(replace_file_atomically(missing / "x.tmp", missing / "x").error(), "config_unavailable");
}

TEST_F(AtomicFile, TruncatesAnExistingTemporaryFile) {
  write_file(folder_ / "data.tmp", "a much longer leftover");
  ASSERT_TRUE(write_flushed_file(folder_ / "data.tmp", "short").ok());
  EXPECT_EQ(read_file(folder_ / "data.tmp"), "short");
}

}  // namespace
}  // namespace nubrel
