// The real program started on an application folder that holds no proper files: FIFOs, links to
// devices, folders in a file's place, links planted at the names it writes, a full disk. It shows
// its window at once, keeps the last good values and writes through no link.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/testing/fresh_app_folder.h"
#include "app/testing/program.h"
#include "platform/files/testing/spoiled_file.h"
#include "base/testing/temp_folder.h"

namespace nubrel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nubrel::testing::read_file;
using platform::files::testing::Spoil;
using nubrel::testing::write_file;
using testing::Program;

constexpr auto kWindowLimit = 10s;
constexpr char kFrench[] = R"({"language": "fr", "legacy_config_imported": true, "voice_level_calibrated": true})";
// Read, but saved again at start: the one-time import has not run on it.
constexpr char kFrenchToImport[] = R"({"language": "fr", "voice_level_calibrated": true})";
constexpr char kGeometry[] = R"({"x": 40, "y": 40, "width": 900, "height": 700, "maximized": false})";

pid_t ended_process() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class SpoiledFilesGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
    setenv("NUBREL_TEST_PROBE", NUBREL_SPOILED_FILES_PROBE, 1);
    fs::create_directories(folder());
  }

  fs::path folder() const { return app_folder_.path(); }
  fs::path file(std::string_view name) const { return folder() / name; }

  // Starts the program, which closes its window once the page has read the preferences.
  void start_and_check(std::string_view language = "fr") {
    Program program;
    ASSERT_GT(program.pid(), 0);
    auto ready = program.wait_for("probe main ready", kWindowLimit);
    ASSERT_TRUE(ready) << "no window within 10 s";
    EXPECT_TRUE(program.wait_for("probe main language \"" + std::string(language) + "\"", 1s))
        << "the last good values were not kept";
    auto status = program.wait_exit();
    EXPECT_EQ(status, 0);
    lines_ = program.lines();
  }

  bool said(std::string_view text) const {
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::FreshAppFolder app_folder_;
  std::vector<std::string> lines_;
};

TEST_F(SpoiledFilesGuiTest, NoFileToReadAtTheMainNamesStartsOnTheBackup) {
  const struct {
    Spoil spoil;
    const char* name;
  } cases[] = {{Spoil::fifo, "FIFO"},
               {Spoil::link_to_device, "link to /dev/zero"},
               {Spoil::folder, "folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    fs::create_directories(folder());
    write_file(file("preferences.backup.json"), kFrench);
    platform::files::testing::spoil_file(file("preferences.json"), c.spoil, 0);
    platform::files::testing::spoil_file(file("window.json"), c.spoil, 0);
    ASSERT_NO_FATAL_FAILURE(start_and_check());
    // The backup was loaded, so the start saved it back over the main name.
    if (c.spoil == Spoil::folder) {
      EXPECT_TRUE(said("The preferences could not be saved (config_unavailable)"));
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file("preferences.json"))));
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file("window.json"))));
    }
  }
}

TEST_F(SpoiledFilesGuiTest, LinksPlantedAtTheNamesItWritesAreReplacedNotWrittenThrough) {
  nubrel::testing::TempFolder elsewhere;
  write_file(elsewhere / "preferences", kFrenchToImport);
  write_file(elsewhere / "backup", "precious");
  write_file(elsewhere / "window", kGeometry);
  fs::create_symlink(elsewhere / "preferences", file("preferences.json"));
  fs::create_symlink(elsewhere / "backup", file("preferences.backup.json"));
  fs::create_symlink(elsewhere / "window", file("window.json"));
  const auto dead = std::to_string(ended_process());
  const std::string leftovers[] = {"preferences." + dead + ".4.tmp", "preferences.backup." + dead + ".4.tmp",
                                   "window." + dead + ".tmp"};
  for (const auto& name : leftovers) fs::create_symlink(elsewhere / "backup", file(name));

  ASSERT_NO_FATAL_FAILURE(start_and_check());
  EXPECT_EQ(read_file(elsewhere / "preferences"), kFrenchToImport);
  EXPECT_EQ(read_file(elsewhere / "backup"), "precious");
  EXPECT_EQ(read_file(elsewhere / "window"), kGeometry);
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_FALSE(entry.is_symlink()) << entry.path().filename() << " is still a link";
  }
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(fs::symlink_status(file(name)))) << name;
}

TEST_F(SpoiledFilesGuiTest, AFullFolderStartsOnTheValuesReadAndSaysTheyWereNotSaved) {
  if (::mount("tmpfs", folder().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a small folder needs the right to mount";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{folder()};
  write_file(file("preferences.json"), kFrenchToImport);
  {
    std::ofstream filler(file("filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  ASSERT_NO_FATAL_FAILURE(start_and_check());
  EXPECT_TRUE(said("The preferences could not be saved (config_unavailable)"));
  EXPECT_EQ(read_file(file("preferences.json")), kFrenchToImport);
}

}  // namespace
}  // namespace nubrel::app
