#include "platform/install/tree_swap.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/install/testing/tree_fixture.h"
#include "platform/install/tree_archive.h"
#include "platform/install/testing/update_leftovers.h"

namespace nubrel::platform::install {
namespace {

namespace fs = std::filesystem;
using testing::make_archive;
using testing::tree_entries;
using testing::versions_in;

std::set<std::string> whole(const std::string& version) { return {version}; }

class TreeSwap : public ::testing::Test {
 protected:
  void SetUp() override { testing::install_entries(prefix(), tree_entries("1")); }
  fs::path prefix() const { return folder_ / "prefix"; }

  const std::vector<std::uint8_t> update_ = make_archive(tree_entries("2"));
  nubrel::testing::TempFolder folder_;
};

TEST_F(TreeSwap, TheWholeNewTreeTakesThePlaceOfTheOldAndNothingIsLeftBeside) {
  ASSERT_TRUE(install_tree_archive(prefix(), update_).ok());
  EXPECT_EQ(versions_in(prefix(), tree_entries("2")), whole("2"));
#ifdef _WIN32
  EXPECT_EQ(nubrel::testing::read_file(prefix() / "lib/nubrel/librnnoise.so"), "denoiser 2");
#else
  EXPECT_EQ(fs::read_symlink(prefix() / "lib/nubrel/librnnoise.so"), "librnnoise.so.0");
#endif
  EXPECT_TRUE(testing::update_leftovers(prefix()).empty());
  EXPECT_EQ(finish_interrupted_update(prefix()).value(), false) << "a finished swap leaves nothing to finish";
}

// A crash before any rename of the swap, then before any rename of the start that finishes it:
// the start after that runs one whole version, and the program's path never goes missing.
TEST_F(TreeSwap, StoppedAtAnyRenameTheNextStartRunsOneWholeVersion) {
  for (int swap_stop = 0;; ++swap_stop) {
    for (int finish_stop = 0;; ++finish_stop) {
      SCOPED_TRACE("swap stopped before rename " + std::to_string(swap_stop) + ", its finish before rename " +
                   std::to_string(finish_stop));
      fs::remove_all(prefix());
      testing::install_entries(prefix(), tree_entries("1"));
      const auto stop_at = [](int at) { return [at](int rename) { return rename < at; }; };
      if (install_tree_archive(prefix(), update_, stop_at(swap_stop)).ok()) {
        EXPECT_EQ(swap_stop, 6) << "one rename puts the unpacked tree beside, one each of the two files of share/, "
                                   "two swap lib/nubrel, one the program";
        return;
      }
      ASSERT_TRUE(fs::exists(prefix() / kTreeProgram));
      const bool stopped_again = !finish_interrupted_update(prefix(), stop_at(finish_stop)).ok();
      ASSERT_TRUE(fs::exists(prefix() / kTreeProgram));
      const auto finished = finish_interrupted_update(prefix());
      ASSERT_TRUE(finished.ok());
      EXPECT_EQ(versions_in(prefix(), tree_entries("2")), whole(swap_stop == 0 ? "1" : "2"));
      EXPECT_TRUE(testing::update_leftovers(prefix()).empty());
      if (!stopped_again) break;
    }
  }
}

TEST_F(TreeSwap, ARefusedArchiveLeavesTheTreeAsItWas) {
  auto broken = tree_entries("2");
  broken.push_back({"etc/passwd", "x"});
  EXPECT_EQ(install_tree_archive(prefix(), make_archive(broken)).error(), errc::invalid_package);
  EXPECT_EQ(versions_in(prefix(), tree_entries("1")), whole("1"));
  EXPECT_TRUE(testing::update_leftovers(prefix()).empty());
}

TEST_F(TreeSwap, AStartClearsWhatAnUnfinishedUnpackLeft) {
  fs::create_directories(prefix() / "lib/nubrel-update.partial-abc123/bin");
  fs::create_directories(prefix() / "lib" / kReplacedFolder);
  EXPECT_EQ(finish_interrupted_update(prefix()).value(), false);
  EXPECT_TRUE(testing::update_leftovers(prefix()).empty());
  EXPECT_EQ(versions_in(prefix(), tree_entries("1")), whole("1"));
}

}  // namespace
}  // namespace nubrel::platform::install
