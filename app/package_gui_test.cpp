// The Debian package as a user gets it: built with CPack and unpacked with dpkg-deb into a
// temporary root. Its Depends line, this build's and the release build's, names the package of
// every library it links, and a simulated install on a Debian without any package resolves it
// against the archive and pulls those packages in. Started from the unpacked root under Xvfb,
// with the build tree's libraries and .venv hidden from it by a mount namespace, it signs in
// against the local service, joins its member's network on the local livekit-server with the
// voice and noise suppression libraries of the unpacked tree, and its window shows the
// application's icon.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/outside_build_tree.h"
#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "base/testing/temp_folder.h"
#include "platform/livekit/testing/livekit_server.h"
#include "ui/window_icon.h"

namespace {

using namespace std::chrono_literals;
using nubrel::Json;
using nubrel::app::testing::kAlice;
using nubrel::app::testing::kCommandNetwork;
using nubrel::app::testing::Program;
using nubrel::app::testing::shell_output;
namespace fs = std::filesystem;

// The exit status of a command run to its end, at most `limit`.
int run_command(std::vector<std::string> argv, std::chrono::seconds limit) {
  argv.insert(argv.begin(), {"timeout", std::to_string(limit.count())});
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "timeout", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The package names of a Depends field, alternatives included, without versions.
std::set<std::string> depended_packages(const std::string& depends) {
  std::set<std::string> names;
  const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
  for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// For each library file name, the Debian packages that hold a file of that name: one search of
// dpkg's lists for them all.
std::map<std::string, std::set<std::string>> owners_of(const std::set<std::string>& libraries) {
  std::string patterns;
  for (const auto& library : libraries) patterns += " '*/" + library + "'";
  std::map<std::string, std::set<std::string>> owners;
  for (const auto& line : lines_of(shell_output("dpkg -S" + patterns + " 2>/dev/null", 120s))) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string file = fs::path(line.substr(colon + 2)).filename();
    if (!libraries.contains(file)) continue;
    std::istringstream packages(line.substr(0, colon));
    for (std::string package; std::getline(packages, package, ',');) {
      package.erase(0, package.find_first_not_of(' '));
      owners[file].insert(package.substr(0, package.find(':')));
    }
  }
  return owners;
}

// The package CPack makes of this build, unpacked: made once for every case of this program.
struct UnpackedPackage {
  nubrel::testing::TempFolder folder;
  fs::path file;
  fs::path prefix;

  explicit UnpackedPackage(const std::string& cpack_config) {
    const fs::path out = folder / "package";
    // CPack installs the build as other tests do, each writing the build folder's manifest.
    const std::vector<std::string> cpack{"flock", NUBREL_INSTALL_LOCK, NUBREL_CPACK, "-G", "DEB",
                                         "--config", cpack_config, "-B", out.string()};
    if (run_command(cpack, 600s) != 0) return;
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") file = entry.path();
    }
    const fs::path root = folder / "root";
    if (!file.empty() && run_command({"dpkg-deb", "-x", file.string(), root.string()}, 120s) == 0) prefix = root / "usr";
  }

  // The libraries it ships and the ones they and the program link from elsewhere.
  std::set<std::string> shipped() const {
    std::set<std::string> names;
    for (const auto& library : fs::directory_iterator(prefix / "lib/nubrel")) names.insert(library.path().filename());
    return names;
  }
  std::set<std::string> linked() const {
    const auto own = shipped();
    std::vector<fs::path> binaries{prefix / "bin/nubrel"};
    for (const auto& library : own) binaries.push_back(prefix / "lib/nubrel" / library);
    std::set<std::string> names;
    for (const auto& binary : binaries) {
      const std::string needed = "objdump -p " + binary.string() + " | awk '$1 == \"NEEDED\" {print $2}'";
      for (const auto& library : lines_of(shell_output(needed, 120s))) {
        if (!own.contains(library)) names.insert(library);
      }
    }
    return names;
  }
};

// Made once for every case of this program and removed at its tear-down: the program ends
// through _Exit, past the destructors of statics, which left a package in the temporary folder
// after every run.
class PackageOfThisBuild : public ::testing::Environment {
 public:
  const UnpackedPackage& get() {
    if (!package_) package_.emplace(NUBREL_CPACK_CONFIG);
    return *package_;
  }
  void TearDown() override { package_.reset(); }

 private:
  std::optional<UnpackedPackage> package_;
};

PackageOfThisBuild* const package_of_this_build =
    static_cast<PackageOfThisBuild*>(::testing::AddGlobalTestEnvironment(new PackageOfThisBuild));

const UnpackedPackage& unpacked_package() { return package_of_this_build->get(); }

// What apt would install with the package on a Debian that has nothing installed yet, resolved
// against this machine's package lists; apt's own output when it cannot resolve it. Simulated,
// with an empty status file and no cache written, so the machine stays as it is.
struct SimulatedInstall {
  bool resolved = false;
  std::set<std::string> installed;
  std::string output;
};

SimulatedInstall simulate_install_on_empty_debian(const fs::path& package, const fs::path& folder) {
  const fs::path status = folder / "status";
  std::ofstream{status};
  const std::string command = "apt-get install --simulate --no-install-recommends -o Dir::State::status=" +
                              status.string() + " -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1 " +
                              package.string() + " 2>&1; echo \"exit $?\"";
  SimulatedInstall result;
  result.output = shell_output(command, 300s);
  result.resolved = result.output.ends_with("\nexit 0");
  for (const auto& line : lines_of(result.output)) {
    if (line.starts_with("Inst ")) result.installed.insert(line.substr(5, line.find(' ', 5) - 5));
  }
  return result;
}

bool apt_has_package_lists() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/var/lib/apt/lists", ignored)) {
    if (entry.path().filename().string().find("_Packages") != std::string::npos) return true;
  }
  return false;
}

// Its Depends line names a package of every library it links, and apt, on a Debian without any
// package, resolves that line against the archive and pulls in such a package for each.
void expect_every_linked_library_comes_with_its_depends(const UnpackedPackage& package) {
  ASSERT_FALSE(package.prefix.empty()) << "CPack made no package, or dpkg-deb could not unpack it";
  const auto depends = depended_packages(shell_output("dpkg-deb -f " + package.file.string() + " Depends"));
  const auto linked = package.linked();
  ASSERT_TRUE(linked.contains("libwebkit2gtk-4.1.so.0")) << "the executable's own links were not read";
  const auto owners = owners_of(linked);
  for (const auto& library : linked) {
    const auto& found = owners.contains(library) ? owners.at(library) : std::set<std::string>{};
    const bool declared = std::any_of(found.begin(), found.end(), [&](const auto& owner) { return depends.contains(owner); });
    EXPECT_TRUE(declared) << library << " is linked, but no package of the Depends line holds it";
  }

  if (!apt_has_package_lists()) GTEST_SKIP() << "apt has no package lists (apt-get update) to resolve the Depends line";
  nubrel::testing::TempFolder folder;
  const auto install = simulate_install_on_empty_debian(package.file, folder.path());
  ASSERT_TRUE(install.resolved) << "apt cannot install the package:\n" << install.output;
  EXPECT_TRUE(install.installed.contains("nubrel-desktop")) << install.output;
  for (const auto& library : linked) {
    const auto& found = owners.contains(library) ? owners.at(library) : std::set<std::string>{};
    const bool pulled = std::any_of(found.begin(), found.end(), [&](const auto& owner) { return install.installed.contains(owner); });
    EXPECT_TRUE(pulled) << library << " is linked, but installing the package pulls in no package that holds it";
  }
}

TEST(PackageTest, EveryLibraryItLinksComesWithItsDependsOnDebian) {
  expect_every_linked_library_comes_with_its_depends(unpacked_package());
}

// The package users get is made from the release build (scripts/test builds its program).
TEST(PackageTest, EveryLibraryTheReleaseBuildLinksComesWithItsDependsOnDebian) {
  if (!fs::exists(NUBREL_RELEASE_CPACK_CONFIG) || !fs::exists(NUBREL_RELEASE_PROGRAM)) {
    GTEST_SKIP() << "needs the release build's program (cmake --build --preset release --target nubrel)";
  }
  expect_every_linked_library_comes_with_its_depends(UnpackedPackage(NUBREL_RELEASE_CPACK_CONFIG));
}

class PackageGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  PackageGuiTest() : SignInRoomsGuiTest(NUBREL_PACKAGE_PROBE) {}
};

TEST_F(PackageGuiTest, TheUnpackedPackageSignsInAndJoinsARoomWithItsOwnLibrariesAndShowsItsIcon) {
  const auto& package = unpacked_package();
  ASSERT_FALSE(package.prefix.empty()) << "CPack made no package, or dpkg-deb could not unpack it";
  const fs::path& prefix = package.prefix;
  for (const char* file :
       {"bin/nubrel", "lib/nubrel/liblivekit_ffi.so", "lib/nubrel/librnnoise.so",
        "share/applications/com.nubrel.app.desktop", "share/icons/hicolor/16x16/apps/nubrel.png",
        "share/icons/hicolor/48x48/apps/nubrel.png",
        "share/icons/hicolor/256x256/apps/nubrel.png"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  const std::string desktop =
      nubrel::testing::read_file(prefix / "share/applications/com.nubrel.app.desktop");
  EXPECT_NE(desktop.find("\nExec=nubrel %u\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=nubrel\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("x-scheme-handler/nubrel;"), std::string::npos) << desktop;
  const std::string fields = shell_output("dpkg-deb -f " + package.file.string() + " Package Version");
  EXPECT_NE(fields.find("Package: nubrel-desktop"), std::string::npos) << fields;

  ASSERT_TRUE(nubrel::app::testing::can_hide_build_tree()) << "needs a mount namespace";
  const auto command = nubrel::app::testing::outside_build_tree((prefix / "bin/nubrel").string());
  Program program(command.front(), {command.begin() + 1, command.end()}, {});
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked")) << "the page never offered the sign-in";
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(program.wait_for("probe main signed-in ", 60s)) << "the page never left its sign-in";

  auto diagnostics = program.probe("main", "rooms", 90s);
  ASSERT_TRUE(diagnostics && diagnostics->contains("network")) << "no voice room was ever measured";
  const std::optional<Json> command_room = room_record(*diagnostics, kCommandNetwork);
  ASSERT_TRUE(command_room) << diagnostics->dump();
  EXPECT_EQ((*command_room)["state"], "CONNECTED");
  EXPECT_TRUE(livekit_->participants_become(kCommandNetwork, {kAlice}, 30s)) << "the server holds no member for the client";

  const Json libraries = diagnostics->value("libraries", Json());
  ASSERT_TRUE(libraries.is_array()) << "diagnostics named no library";
  std::set<std::string> loaded;
  for (const auto& load : libraries) {
    if (!load.value("loaded", false)) continue;
    loaded.insert(load.value("name", ""));
    EXPECT_EQ(fs::path(load.value("path", "")).parent_path(), prefix / "lib/nubrel") << load.dump();
  }
  EXPECT_TRUE(loaded.contains("liblivekit_ffi.so")) << libraries.dump();
  EXPECT_TRUE(loaded.contains("librnnoise-simd.so") || loaded.contains("librnnoise.so")) << libraries.dump();

  const std::string window = shell_output("xdotool search --sync --onlyvisible --name '^NUBREL$' | head -1");
  ASSERT_FALSE(window.empty());
  // The window's icon property: its size, then pixels as ARGB words; a corner and a point inside.
  const auto pixel = [](int x, int y) { return 2 + y * 256 + x; };
  const auto argb = [](int x, int y) {
    const auto& rgba = nubrel::ui::default_window_icon().rgba;
    const auto at = static_cast<std::size_t>((y * 256 + x) * 4);
    return std::to_string(std::uint32_t(rgba[at + 3]) << 24 | std::uint32_t(rgba[at]) << 16 |
                          std::uint32_t(rgba[at + 1]) << 8 | rgba[at + 2]);
  };
  const std::string format = "=$0x$1 $" + std::to_string(pixel(0, 0)) + " $" + std::to_string(pixel(128, 200));
  const std::string icon = shell_output("xprop -id " + window + " -notype -len 600000 -f _NET_WM_ICON 32c '" + format +
                                        "' _NET_WM_ICON");
  EXPECT_EQ(icon, "_NET_WM_ICON=256x256 " + argb(0, 0) + " " + argb(128, 200)) << "the window shows another icon";
}

}  // namespace
