// The real program installed as users install it, updated against the local service: a tree in a
// user prefix is swapped for the next version and restarts into it, also after a swap that
// stopped midway; the Debian package's tree (under /usr, in a mount namespace of the program's
// own) hands the next package to the system's installer and ends, or, with no installer there,
// answers "update_unavailable" and stays in its rooms. The installers are stand-ins that record
// what they are handed: the one part no test can drive for real.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/install/testing/update_leftovers.h"
#include "platform/install/tree_swap.h"
#include "platform/process/testing/process_watch.h"
#include "platform/process/testing/script.h"

namespace {

using namespace std::chrono_literals;
using nubrel::Json;
using nubrel::app::testing::kAlice;
using nubrel::app::testing::kCommandNetwork;
using nubrel::app::testing::Program;
using nubrel::app::testing::shell_output;
using nubrel::platform::process::testing::write_script;
using nubrel::testing::read_file;
namespace fs = std::filesystem;

constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";
constexpr char kNextVersion[] = "0.5.6";

// Whether `command` ran to its end with status 0 within `limit`; its output goes to `log`.
bool ran(const std::string& command, const fs::path& log, std::chrono::seconds limit = 300s) {
  return std::system(("timeout " + std::to_string(limit.count()) + " " + command + " >'" + log.string() + "' 2>&1")
                         .c_str()) == 0;
}

// The program's last lines, for a failure's message.
std::string output_of(const Program& program) {
  const auto lines = program.lines();
  std::string text;
  for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

// The build installed once into a prefix (stripped, as a package is), its next version made from
// it by the local service's release tool, and a small Debian package of that version.
class UpdateGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  UpdateGuiTest() : SignInRoomsGuiTest(NUBREL_UPDATE_PROBE) {}

  static void SetUpTestSuite() {
    suite_ = new nubrel::testing::TempFolder();
    const std::string python = "'" NUBREL_SOURCE_DIR "/.venv/bin/python' '" NUBREL_SOURCE_DIR "/tests/service/release.py'";
    const fs::path deb = *suite_ / "deb";
    fs::create_directories(deb / "DEBIAN");
    std::ofstream(deb / "DEBIAN/control") << "Package: nubrel-desktop\nVersion: " << kNextVersion
                                          << "\nArchitecture: all\nMaintainer: Nubrel developers\nDescription: test\n";
    prepared_ =
        ran("flock '" NUBREL_INSTALL_LOCK "' '" NUBREL_CMAKE "' --install '" NUBREL_BUILD_DIR
            "' --strip --prefix '" + pristine().string() + "'",
            *suite_ / "install.log") &&
        ran(python + " tree --prefix '" + pristine().string() + "' --key '" NUBREL_UPDATE_TEST_KEY_DIR "' --out '" +
                tree_release().string() + "'",
            *suite_ / "tree-release.log") &&
        ran("dpkg-deb --root-owner-group --build '" + deb.string() + "' '" + debian_package().string() + "'",
            *suite_ / "deb.log") &&
        ran(python + " deb --package '" + debian_package().string() + "' --version " + kNextVersion + " --key '" +
                NUBREL_UPDATE_TEST_KEY_DIR "' --out '" + debian_release().string() + "'",
            *suite_ / "deb-release.log");
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(prepared_) << read_file(*suite_ / "install.log") << read_file(*suite_ / "tree-release.log")
                           << read_file(*suite_ / "deb-release.log");
    fs::copy(pristine(), prefix(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  static fs::path pristine() { return *suite_ / "pristine"; }
  static fs::path tree_release() { return *suite_ / "tree-release"; }
  static fs::path debian_release() { return *suite_ / "deb-release"; }
  static fs::path debian_package() { return *suite_ / "nubrel-desktop_0.5.6_all.deb"; }
  fs::path prefix() const { return folder_ / "prefix"; }

  static std::vector<std::uint8_t> tree_archive() {
    const Json release = Json::parse(read_file(tree_release() / "release.json"));
    const std::string bytes = read_file(tree_release() / release["packages"]["tree"]["file"].get<std::string>());
    return {bytes.begin(), bytes.end()};
  }

  void offer(const fs::path& release) { control("POST", "/control/update", Json{{"release", release.string()}}); }

  // The probe's report of a start after line `from`, and the line it came on.
  static std::optional<std::pair<Json, std::size_t>> start_after(Program& program, std::size_t from,
                                                                 std::chrono::seconds limit = 60s) {
    auto line = program.wait_for("probe main started ", limit, from);
    if (!line) return std::nullopt;
    const auto lines = program.lines();
    std::size_t at = from;
    while (at < lines.size() && lines[at] != *line) ++at;
    return std::pair(Json::parse(line->substr(line->find('{'))), at + 1);
  }

  // Every library the start reports loaded came from the prefix's own lib/nubrel/.
  void expect_libraries_from_the_prefix(const Json& started) {
    ASSERT_TRUE(started["libraries"].is_array());
    for (const Json& load : started["libraries"]) {
      if (!load.value("loaded", false)) continue;
      EXPECT_EQ(fs::path(load.value("path", "")).parent_path(), prefix() / "lib/nubrel") << load.dump();
    }
  }

  static inline nubrel::testing::TempFolder* suite_ = nullptr;
  static inline bool prepared_ = false;
};

TEST_F(UpdateGuiTest, AUserPrefixIsSwappedForTheNextVersionAndTheProgramRestartsIntoIt) {
  offer(tree_release());
  Program program((prefix() / "bin/nubrel").string(), {}, {});
  ASSERT_GT(program.pid(), 0);
  auto first = start_after(program, 0);
  ASSERT_TRUE(first) << "the program never started\n" << output_of(program);
  EXPECT_EQ(first->first["version"], "0.5.5");
  auto restarted = start_after(program, first->second, 120s);
  ASSERT_TRUE(restarted) << "the program did not restart after the update\n" << output_of(program);
  EXPECT_EQ(restarted->first["version"], kNextVersion);
  expect_libraries_from_the_prefix(restarted->first);
  EXPECT_TRUE(program.running()) << "the restart is the same process, not a second instance handed over";

  const std::string program_bytes = read_file(prefix() / "bin/nubrel");
  EXPECT_NE(program_bytes.find(std::string("\0", 1) + kNextVersion + std::string("\0", 1)), std::string::npos);
  EXPECT_TRUE(nubrel::platform::install::testing::update_leftovers(prefix()).empty());
  EXPECT_EQ(read_file(prefix() / "lib/nubrel/liblivekit_ffi.so"), read_file(pristine() / "lib/nubrel/liblivekit_ffi.so"));
  EXPECT_FALSE(requests_to("/updates/stable/linux/" + shell_output("uname -m") + "/" + kNextVersion).empty())
      << "the new version asks for the version after it";
  const auto progress = program.probe("main", "progress");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->dump(), R"({"downloaded":0,"phase":"downloading","total":null})");
}

// The swap stopped before a rename, as a crash would stop it, and the program at the old path
// started again: it runs one whole version, finishing the swap before it loads any library.
TEST_F(UpdateGuiTest, AStartAfterASwapStoppedMidwayRunsOneWholeVersion) {
  int share_files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(pristine() / "share")) share_files += !entry.is_directory();
  const int renames = 1 + share_files + 2 + 1;
  struct Case {
    const char* name;
    int stop;
    const char* version;
  };
  const Case cases[] = {
      {"before the unpacked tree was put beside", 0, "0.5.5"},
      {"with lib/nubrel moved aside", renames - 2, kNextVersion},
      {"with the new libraries beside the old program", renames - 1, kNextVersion},
  };
  const auto archive = tree_archive();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix());
    fs::copy(pristine(), prefix(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto stopped = nubrel::platform::install::install_tree_archive(
        prefix(), archive, [&](int rename) { return rename < c.stop; });
    ASSERT_FALSE(stopped.ok());
    Program program((prefix() / "bin/nubrel").string(), {}, {});
    auto started = start_after(program, 0);
    ASSERT_TRUE(started) << "the program never started\n" << output_of(program);
    EXPECT_EQ(started->first["version"], c.version);
    expect_libraries_from_the_prefix(started->first);
    EXPECT_TRUE(nubrel::platform::install::testing::update_leftovers(prefix()).empty());
  }
}

// The Debian package's tree: the build's installed tree laid over /usr in a mount namespace of
// the program's own, with PATH only the given folder.
class DebianUpdateGuiTest : public UpdateGuiTest {
 protected:
  void SetUp() override {
    UpdateGuiTest::SetUp();
    if (IsSkipped()) return;
    if (std::system("/usr/bin/unshare --mount sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "needs a mount namespace";
    }
    fs::create_directories(folder_ / "overlay-work");
    fs::create_directories(folder_ / "tools");
    const Json tokens = control("POST", "/control/sessions", Json{{"user_id", kAlice}});
    ASSERT_TRUE(nubrel::service::session_store(*store_, {tokens.value("access_token", ""),
                                                         tokens.value("refresh_token", ""), std::nullopt})
                    .ok());
    const auto app_folder = folder_ / "data" / "com.nubrel.app";
    fs::create_directories(app_folder);
    std::ofstream(app_folder / "preferences.json") << Json{{"organization", kOrganization}}.dump();
  }

  Program start_from_usr() {
    const std::string script =
        "/usr/bin/mount -t overlay overlay -o lowerdir=/usr,upperdir=\"$1\",workdir=\"$2\" /usr && "
        "PATH=\"$3\" exec /usr/bin/nubrel";
    return Program("/usr/bin/unshare",
                   {"--mount", "/bin/sh", "-ec", script, "sh", prefix().string(), (folder_ / "overlay-work").string(),
                    (folder_ / "tools").string()},
                   {});
  }

  // A stand-in that keeps a copy of the package it is handed.
  fs::path recording_installer(const std::string& name) {
    const fs::path handed = folder_ / "handed.deb";
    nubrel::platform::process::testing::write_copying_script(folder_ / "tools" / name, handed);
    return handed;
  }

  // The software installer for .deb files, registered as the system registers applications.
  void software_installer() {
    const fs::path applications = folder_ / "data/applications";
    std::ofstream(applications / "nubrel-test-installer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test installer\nExec=" << (folder_ / "tools/software-installer").string()
        << " %f\nMimeType=application/vnd.debian.binary-package;\nCategories=System;PackageManager;\n";
    std::ofstream(applications / "mimeinfo.cache")
        << "[MIME Cache]\napplication/vnd.debian.binary-package=nubrel-test-installer.desktop;\n";
  }
};

TEST_F(DebianUpdateGuiTest, TheSignedPackageIsHandedToTheSystemsInstallerAndTheClientEndsWithZero) {
  struct Case {
    const char* name;
    std::function<fs::path()> installer;
  };
  const Case cases[] = {
      {"pkexec with apt-get",
       [&] {
         fs::create_symlink("/usr/bin/setsid", folder_ / "tools/setsid");
         write_script(folder_ / "tools/apt-get", "exit 1");
         return recording_installer("pkexec");
       }},
      {"the software installer",
       [&] {
         software_installer();
         return recording_installer("software-installer");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_ / "tools");
    fs::create_directories(folder_ / "tools");
    fs::remove(folder_ / "handed.deb");
    const fs::path handed = c.installer();
    offer(debian_release());
    Program program = start_from_usr();
    ASSERT_TRUE(program.probe("main", "started", 60s)) << output_of(program);
    EXPECT_EQ(program.wait_exit(120s), 0) << "the client did not end once the installer started\n" << output_of(program);
    ASSERT_TRUE(nubrel::platform::process::testing::appears_within(handed)) << "nothing was handed to the installer";
    EXPECT_EQ(read_file(handed), read_file(debian_package()));
    EXPECT_TRUE(program.wait_for("nubrel: update 0.5.6 handed to ", 1s));
  }
}

TEST_F(DebianUpdateGuiTest, WithoutAnyInstallerTheAnswerIsUnavailableAndTheRoomsStayJoined) {
  Program program = start_from_usr();
  auto rooms = program.probe("main", "rooms", 90s);
  ASSERT_TRUE(rooms) << "no voice room was ever measured\n" << output_of(program);
  ASSERT_TRUE(livekit_->participants_become(kCommandNetwork, {kAlice}, 30s));
  offer(debian_release());

  auto installed = program.probe("main", "installed", 60s);
  ASSERT_TRUE(installed) << output_of(program);
  EXPECT_EQ(installed->dump(), R"({"error":"update_unavailable"})");
  EXPECT_TRUE(program.wait_for("nubrel: update unavailable: no installer can take the Debian package here", 1s));
  auto after = program.probe("main", "rooms-after", 20s);
  ASSERT_TRUE(after);
  const auto command = room_record(*after, kCommandNetwork);
  ASSERT_TRUE(command) << after->dump();
  EXPECT_EQ((*command)["state"], "CONNECTED");
  EXPECT_TRUE(livekit_->participants_become(kCommandNetwork, {kAlice}, 1s));
  EXPECT_TRUE(program.running());
  EXPECT_FALSE(program.wait_for("probe main progress", 1s)) << "nothing was downloaded";
}

}  // namespace
