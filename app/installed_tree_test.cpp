// `cmake --install` of this build into a temporary prefix: the tree a user gets, and a start of its
// program that finds its own libraries there with the build tree and .venv out of its reach.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/testing/outside_build_tree.h"
#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "base/testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::EnvironmentChange;
using nubrel::app::testing::Program;
using nubrel::app::testing::shell_output;
using nubrel::testing::read_file;
namespace fs = std::filesystem;

// Width and height from a PNG's header chunk, 0 x 0 for anything else.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto read = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {read(16), read(20)};
}

class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new nubrel::testing::TempFolder();
    // Other tests install and package this build too, each writing the build folder's manifest.
    const std::string command = "flock '" NUBREL_INSTALL_LOCK "' '" NUBREL_CMAKE
                                "' --install '" NUBREL_BUILD_DIR "' --prefix '" +
                                prefix().string() + "' >'" + (*folder_ / "install.log").string() +
                                "' 2>&1";
    installed_ = std::system(("timeout 300 " + command).c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(installed_) << read_file(*folder_ / "install.log");
  }

  static fs::path prefix() { return *folder_ / "usr"; }

  static inline nubrel::testing::TempFolder* folder_ = nullptr;
  static inline bool installed_ = false;
};

TEST_F(InstalledTree, HoldsTheProgramItsLibrariesItsEntryAndItsIconsInEverySize) {
  EXPECT_EQ(fs::status(prefix() / "bin/nubrel").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  for (const char* library : {"liblivekit_ffi.so", "librnnoise.so"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix() / "lib/nubrel" / library)) << library;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto icon = read_file(prefix() / "share/icons/hicolor" / folder / "apps/nubrel.png");
    EXPECT_EQ(png_size(icon), std::pair(std::uint32_t(size), std::uint32_t(size))) << folder;
  }
  const std::string entry = read_file(prefix() / "share/applications/com.nubrel.app.desktop");
  for (const char* line : {"\nExec=nubrel %u\n", "\nIcon=nubrel\n", "\nMimeType=x-scheme-handler/nubrel;\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line << " not in\n" << entry;
  }
}

// A search path that names the build machine's folders would load other copies, or nothing, on
// a user's: the shipped libraries look only beside themselves.
TEST_F(InstalledTree, NoShippedFileSearchesTheBuildMachinesFolders) {
  std::vector<fs::path> binaries{prefix() / "bin/nubrel"};
  for (const auto& library : fs::directory_iterator(prefix() / "lib/nubrel")) binaries.push_back(library.path());
  for (const auto& binary : binaries) {
    const std::string paths = shell_output("readelf -d '" + binary.string() + "' | grep -E 'R(UN)?PATH'", 120s);
    if (paths.empty()) continue;
    EXPECT_NE(paths.find("[$ORIGIN]"), std::string::npos) << binary << ": " << paths;
  }
}

// Without a display the program stops at its window, after loading the libraries it ships;
// the loader's own trace shows where each one came from.
TEST_F(InstalledTree, ItsProgramLoadsItsLibrariesFromTheInstalledTree) {
  if (!nubrel::app::testing::can_hide_build_tree()) GTEST_SKIP() << "needs a mount namespace";
  const fs::path trace = *folder_ / "loader";
  const auto command = nubrel::app::testing::outside_build_tree((prefix() / "bin/nubrel").string());
  Program program(command.front(), {command.begin() + 1, command.end()},
                  {{"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"LD_LIBRARY_PATH", std::nullopt},
                   {"NUBREL_RNNOISE_LIBRARY", std::nullopt},
                   {"LD_DEBUG", "files"},
                   {"LD_DEBUG_OUTPUT", trace.string()},
                   {"XDG_DATA_HOME", (*folder_ / "data").string()},
                   {"NUBREL_TEST_INSTANCE_SCOPE", folder_->path().string()}});
  ASSERT_GT(program.pid(), 0);
  const auto status = program.wait_exit(120s);
  ASSERT_TRUE(status) << "the program did not end without a display";

  std::string loads;
  for (const auto& file : fs::directory_iterator(folder_->path())) {
    if (file.path().filename().string().starts_with("loader.")) loads += read_file(file.path());
  }
  const std::string shipped = (prefix() / "lib/nubrel").string();
  EXPECT_NE(loads.find("file=" + shipped + "/liblivekit_ffi.so "), std::string::npos);
  EXPECT_NE(loads.find("file=" + shipped + "/librnnoise"), std::string::npos);
  const std::string output = program.output();
  EXPECT_EQ(output.find("cannot load"), std::string::npos) << output;
}

}  // namespace
