// The Debian package as a user gets it: built with CPack, unpacked with dpkg-deb into a temporary
// root and started from there under Xvfb, with the build tree's libraries and .venv hidden from it
// by a mount namespace. It signs in against the local service and loads its voice and noise
// suppression libraries from the unpacked tree; its window shows the application's icon; its
// Depends line names the package of every library it links.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/outside_build_tree.h"
#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/testing/sign_in_fixture.h"
#include "ui/window_icon.h"

namespace {

using namespace std::chrono_literals;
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

// What a command prints, for commands that may take longer than the desktop tools.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(("timeout 120 " + command).c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// For each library file name, the Debian packages that hold a file of that name: one search of
// dpkg's lists for them all.
std::map<std::string, std::set<std::string>> owners_of(const std::set<std::string>& libraries) {
  std::string patterns;
  for (const auto& library : libraries) patterns += " '*/" + library + "'";
  std::map<std::string, std::set<std::string>> owners;
  for (const auto& line : lines_of(output_of("dpkg -S" + patterns + " 2>/dev/null"))) {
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

class PackageGuiTest : public nubrel::app::testing::SignInGuiTest {
 protected:
  PackageGuiTest() : SignInGuiTest(NUBREL_PACKAGE_PROBE) {}

  // The package file that CPack made, or empty.
  fs::path build_package() {
    const fs::path out = folder_ / "package";
    if (run_command({NUBREL_CPACK, "-G", "DEB", "--config", NUBREL_CPACK_CONFIG, "-B", out.string()}, 600s) != 0) {
      return {};
    }
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") return entry.path();
    }
    return {};
  }
};

TEST_F(PackageGuiTest, TheUnpackedPackageSignsInWithItsOwnLibrariesAndShowsItsIcon) {
  const fs::path package = build_package();
  ASSERT_FALSE(package.empty()) << "CPack made no package";
  const fs::path root = folder_ / "root";
  ASSERT_EQ(run_command({"dpkg-deb", "-x", package.string(), root.string()}, 120s), 0);

  const fs::path prefix = root / "usr";
  for (const char* file : {"bin/nubrel", "lib/nubrel/liblivekit_ffi.so", "lib/nubrel/librnnoise.so",
                           "share/applications/nubrel.desktop", "share/icons/hicolor/16x16/apps/nubrel.png",
                           "share/icons/hicolor/48x48/apps/nubrel.png", "share/icons/hicolor/256x256/apps/nubrel.png"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  std::ifstream entry(prefix / "share/applications/nubrel.desktop");
  const std::string desktop((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(desktop.find("\nExec=nubrel %u\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=nubrel\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("x-scheme-handler/nubrel;"), std::string::npos) << desktop;

  const std::string fields = shell_output("dpkg-deb -f " + package.string() + " Package Version");
  EXPECT_NE(fields.find("Package: nubrel-desktop"), std::string::npos) << fields;
  const auto depends = depended_packages(shell_output("dpkg-deb -f " + package.string() + " Depends"));
  std::set<std::string> shipped;
  for (const auto& library : fs::directory_iterator(prefix / "lib/nubrel")) shipped.insert(library.path().filename());
  std::vector<fs::path> binaries{prefix / "bin/nubrel"};
  for (const auto& library : shipped) binaries.push_back(prefix / "lib/nubrel" / library);
  std::set<std::string> linked;
  for (const auto& binary : binaries) {
    for (const auto& library : lines_of(output_of("objdump -p " + binary.string() + " | awk '$1 == \"NEEDED\" {print $2}'"))) {
      if (!shipped.contains(library)) linked.insert(library);
    }
  }
  EXPECT_TRUE(linked.contains("libwebkit2gtk-4.1.so.0")) << "the executable's own links were not read";
  const auto owners = owners_of(linked);
  for (const auto& library : linked) {
    const auto& holders = owners.contains(library) ? owners.at(library) : std::set<std::string>{};
    const bool declared = std::any_of(holders.begin(), holders.end(), [&](const auto& owner) { return depends.contains(owner); });
    EXPECT_TRUE(declared) << library << " is linked, but no package of the Depends line holds it";
  }

  ASSERT_TRUE(nubrel::app::testing::can_hide_build_tree()) << "needs a mount namespace";
  const auto command = nubrel::app::testing::outside_build_tree((prefix / "bin/nubrel").string());
  Program program(command.front(), {command.begin() + 1, command.end()}, {});
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked")) << "the page never offered the sign-in";
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(program.wait_for("probe main signed-in ", 60s)) << "the page never left its sign-in";

  auto libraries = program.probe("main", "libraries");
  ASSERT_TRUE(libraries && libraries->is_array()) << "diagnostics named no library";
  std::set<std::string> loaded;
  for (const auto& load : *libraries) {
    if (!load.value("loaded", false)) continue;
    loaded.insert(load.value("name", ""));
    EXPECT_EQ(fs::path(load.value("path", "")).parent_path(), prefix / "lib/nubrel") << load.dump();
  }
  EXPECT_TRUE(loaded.contains("liblivekit_ffi.so")) << libraries->dump();
  EXPECT_TRUE(loaded.contains("librnnoise-simd.so") || loaded.contains("librnnoise.so")) << libraries->dump();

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
