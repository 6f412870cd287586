#include "platform/install/tree_archive.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/install/testing/tree_fixture.h"

namespace nubrel::platform::install {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using testing::kFileMode;
using testing::kLinkMode;
using testing::kPipeMode;
using testing::make_archive;
using testing::tree_entries;

#ifndef _WIN32
fs::perms permissions_of(const fs::path& path) { return fs::symlink_status(path).permissions(); }
#endif

TEST(TreeArchive, UnpacksTheWholeTreeWithItsModesAndLinksAndFlushesIt) {
  nubrel::testing::TempFolder folder;
  auto entries = tree_entries("2");
  entries.push_back({"share/icons/hicolor/32x32/apps/nubrel.png", "icon 2", kFileMode | 0777});
  ASSERT_TRUE(unpack_tree_archive(make_archive(entries), folder.path()).ok());
  EXPECT_EQ(testing::versions_in(folder.path(), entries), std::set<std::string>{"2"});
#ifdef _WIN32
  // Windows files have no mode bits, and only administrators may make symbolic links.
  EXPECT_FALSE(fs::is_symlink(folder / "lib/nubrel/librnnoise.so"));
  EXPECT_EQ(nubrel::testing::read_file(folder / "lib/nubrel/librnnoise.so"), "denoiser 2");
#else
  EXPECT_EQ(permissions_of(folder / kTreeProgram), static_cast<fs::perms>(0755));
  EXPECT_EQ(permissions_of(folder / "lib/nubrel/liblivekit_ffi.so"), static_cast<fs::perms>(0644));
  EXPECT_EQ(permissions_of(folder / "share/icons/hicolor/32x32/apps/nubrel.png"), static_cast<fs::perms>(0755))
      << "no file is left writable by others";
  EXPECT_EQ(fs::read_symlink(folder / "lib/nubrel/librnnoise.so"), "librnnoise.so.0");
#endif
}

TEST(TreeArchive, AnythingButAWholeTreeOfItsOwnPartsIsRefused) {
  const auto with = [](std::vector<ArchiveEntry> extra) {
    auto entries = tree_entries("2");
    entries.insert(entries.end(), extra.begin(), extra.end());
    return make_archive(entries);
  };
  const auto without = [](std::string_view name) {
    auto entries = tree_entries("2");
    std::erase_if(entries, [&](const ArchiveEntry& entry) { return entry.name.starts_with(name); });
    return make_archive(entries);
  };
  auto not_elf = tree_entries("2");
  not_elf[1].content = "#!/bin/sh program";
#ifndef _WIN32
  auto not_executable = tree_entries("2");
  not_executable[1].mode = kFileMode | 0644;
#endif
  struct Case {
    const char* name;
    std::vector<std::uint8_t> archive;
  };
  const Case cases[] = {
      {"a file outside the tree", with({{"etc/cron.d/nubrel", "x"}})},
      {"another program", with({{"bin/helper",
                                 "\x7f"
                                 "ELF"}})},
      {"an absolute name", with({{"/lib/nubrel/x", "x"}})},
      {"a name climbing out", with({{"lib/nubrel/../../../evil", "x"}})},
      {"a link out of its folder",
       with({{"lib/nubrel/out", "../../bin/nubrel", kLinkMode | 0777}})},
      {"a link to an absolute path", with({{"share/x", "/etc/passwd", kLinkMode | 0777}})},
      {"a pipe", with({{"share/pipe", "", kPipeMode | 0644}})},
      {"no program", without(kTreeProgram)},
      {"no libraries folder", without("lib/nubrel")},
      {"a program that is no program of this system", make_archive(not_elf)},
#ifndef _WIN32
      // Windows files have no run bit.
      {"a program that cannot run", make_archive(not_executable)},
#endif
      {"not an archive", {'n', 'o', 't', ' ', 'z', 'i', 'p'}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    nubrel::testing::TempFolder folder;
    EXPECT_EQ(unpack_tree_archive(c.archive, folder.path()).error(), errc::invalid_package) << c.name;
  }
}

}  // namespace
}  // namespace nubrel::platform::install
