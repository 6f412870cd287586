#include "platform/libraries/private_library.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nubrel::platform::libraries {
namespace {

TEST(PrivateLibrary, IsLookedForBesideTheExecutableFirst) {
  const auto candidates = private_library_candidates("libexample.so");
  ASSERT_FALSE(candidates.empty());
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(candidates.front(), program.parent_path().parent_path() / "lib" / "nubrel" / "libexample.so");
}

TEST(PrivateLibrary, AMissingLibraryIsNamedOnceWithTheLoadersReason) {
  constexpr char kMissing[] = "libnubrel-never-shipped.so";
  EXPECT_EQ(open_private_library(kMissing), nullptr);
  EXPECT_EQ(open_private_library(kMissing), nullptr);

  const auto loads = private_library_loads();
  const auto tried = std::count_if(loads.begin(), loads.end(), [&](const LibraryLoad& load) { return load.name == kMissing; });
  EXPECT_EQ(static_cast<std::size_t>(tried), private_library_candidates(kMissing).size()) << "each place tried once";
  for (const auto& load : loads) {
    if (load.name != kMissing) continue;
    EXPECT_FALSE(load.loaded);
    EXPECT_NE(load.error.find(kMissing), std::string::npos) << load.error;
  }
}

}  // namespace
}  // namespace nubrel::platform::libraries
