#include "platform/install/install_location.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace nubrel::platform::install {
namespace {

namespace fs = std::filesystem;

TEST(InstallLocation, TheProgramsFolderTellsTheKind) {
  nubrel::testing::TempFolder folder;
  const fs::path root = folder.path();
  for (const char* made : {"build/app", "build/lib/nubrel", "prefix/bin", "prefix/lib/nubrel", "midway/bin",
                           "midway/lib/nubrel-update", "bare/bin", "loose"}) {
    fs::create_directories(root / made);
  }
  nubrel::testing::write_file(root / "build/CMakeCache.txt", "");
  struct Case {
    fs::path executable;
    InstallKind kind;
    fs::path prefix;
  };
  const Case cases[] = {
#ifdef _WIN32
      {"/usr/bin/nubrel", InstallKind::unmanaged, "/usr"},  // Windows has no Debian package
#else
      {"/usr/bin/nubrel", InstallKind::debian_package, "/usr"},
#endif
      {root / "build/app/nubrel", InstallKind::build_tree, root / "build"},
      {root / "prefix/bin/nubrel", InstallKind::user_prefix, root / "prefix"},
      {root / "midway/bin/nubrel", InstallKind::user_prefix, root / "midway"},
      {root / "bare/bin/nubrel", InstallKind::unmanaged, root / "bare"},
      {root / "loose/nubrel", InstallKind::unmanaged, root},
  };
  for (const auto& c : cases) {
    const auto location = locate_install(c.executable);
    EXPECT_EQ(location, (InstallLocation{c.kind, c.prefix, c.executable})) << c.executable;
  }
  EXPECT_EQ(locate_install(""), InstallLocation{});
}

TEST(InstallLocation, ThisTestRunsFromItsBuildTree) {
  const auto location = running_install();
  EXPECT_EQ(location.kind, InstallKind::build_tree);
  EXPECT_EQ(location.executable.stem(), "nubrel_platform_install_test");
  EXPECT_EQ(location.prefix, location.executable.parent_path().parent_path());
}

}  // namespace
}  // namespace nubrel::platform::install
