#include "platform/install/package_installer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/testing/temp_folder.h"
#include "platform/process/testing/process_watch.h"
#ifdef _WIN32
#include "platform/process/testing/test_child.h"
#else
#include "platform/process/testing/script.h"
#endif

namespace nubrel::platform::install {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32

// The package is the installer: it runs as it is, or after a command given before it.
TEST(PackageInstaller, ThePackageIsStartedAsAProgramOrWithTheCommandGiven) {
  nubrel::testing::TempFolder folder;
  auto installer = find_package_installer();
  ASSERT_TRUE(installer.ok());
  EXPECT_TRUE(installer->command.empty());
  const auto package = folder / "nubrel-setup-0.5.6.exe";
  fs::copy_file(process::testing::test_child(), package);
  ASSERT_TRUE(start_package_installer(*installer, package).ok());
  EXPECT_TRUE(process::testing::appears_within(package.string() + ".ran"));

  const auto copy = folder / "copy";
  const PackageInstaller copying{
      {process::testing::test_child().string(), "copy-last", copy.string()}, "", "copier"};
  ASSERT_TRUE(start_package_installer(copying, package).ok());
  ASSERT_TRUE(process::testing::appears_within(copy));
  EXPECT_EQ(nubrel::testing::read_file(copy), nubrel::testing::read_file(package));

  EXPECT_EQ(start_package_installer(*installer, folder / "missing.exe").error(),
            errc::installer_unavailable);
}

#else

using process::testing::write_script;

// Each case runs in a process of its own, which reads these before its first lookup.
class PackageInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* made : {"bin", "data/applications", "config", "system"}) fs::create_directories(folder_ / made);
    ::setenv("PATH", (folder_ / "bin").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (folder_ / "system").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }

  // A stand-in that writes its parent's name and its arguments, one a line.
  void recording_program(const std::string& name) {
    write_script(folder_ / "bin" / name,
                 "{ ps -o comm= -p $PPID; printf '%s\\n' \"$@\"; } >'" + record().string() + ".partial'\n"
                 "mv '" + record().string() + ".partial' '" + record().string() + "'");
  }

  // Applications for .deb files, registered as the system registers them (update-desktop-database).
  void desktop_entries(const std::vector<std::pair<std::string, std::string>>& ids_and_categories) {
    std::string cache = "[MIME Cache]\napplication/vnd.debian.binary-package=";
    for (const auto& [id, categories] : ids_and_categories) {
      std::ofstream(folder_ / "data/applications" / id)
          << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << (folder_ / "bin/software-installer").string()
          << " %f\nMimeType=application/vnd.debian.binary-package;\nCategories=" << categories << "\n";
      cache += id + ";";
    }
    std::ofstream(folder_ / "data/applications/mimeinfo.cache") << cache << "\n";
  }

  std::string recorded() {
    process::testing::appears_within(record());
    return nubrel::testing::read_file(record());
  }

  fs::path record() const { return folder_ / "record"; }

  nubrel::testing::TempFolder folder_;
};

TEST_F(PackageInstallerTest, PkexecRunsAptGetWithSetsidStayingAsItsParent) {
  for (const char* tool : {"setsid", "ps", "sh", "mv"}) fs::create_symlink(fs::path("/usr/bin") / tool, folder_ / "bin" / tool);
  recording_program("pkexec");
  write_script(folder_ / "bin/apt-get", "exit 1");
  desktop_entries({{"nubrel-test-installer.desktop", "System;PackageManager;"}});

  auto installer = find_package_installer();
  ASSERT_TRUE(installer.ok());
  EXPECT_EQ(installer->name, "pkexec apt-get");
  ASSERT_TRUE(start_package_installer(*installer, "/var/tmp/nubrel_0.5.6.deb").ok());
  EXPECT_EQ(recorded(), "setsid\n" + (folder_ / "bin/apt-get").string() + "\ninstall\n--yes\n--no-remove\n"
                        "/var/tmp/nubrel_0.5.6.deb\n");
}

TEST_F(PackageInstallerTest, WithoutPkexecTheSoftwareInstallerThatOpensDebianPackagesTakesIt) {
  write_script(folder_ / "bin/software-installer",
               "printf '%s\\n' \"$@\" >'" + record().string() + ".partial'; /usr/bin/mv '" + record().string() +
                   ".partial' '" + record().string() + "'");
  desktop_entries({{"nubrel-test-archives.desktop", "Utility;Archiving;"},
                   {"nubrel-test-installer.desktop", "System;PackageManager;"}});
  std::ofstream(folder_ / "config/mimeapps.list")
      << "[Default Applications]\napplication/vnd.debian.binary-package=nubrel-test-archives.desktop\n";

  auto installer = find_package_installer();
  ASSERT_TRUE(installer.ok());
  EXPECT_EQ(installer->application, "nubrel-test-installer.desktop") << "an archive manager installs nothing";
  ASSERT_TRUE(start_package_installer(*installer, "/var/tmp/nubrel_0.5.6.deb").ok());
  EXPECT_EQ(recorded(), "/var/tmp/nubrel_0.5.6.deb\n");
}

TEST_F(PackageInstallerTest, WithNeitherNoInstallerIsFound) {
  write_script(folder_ / "bin/software-installer", "exit 0");
  desktop_entries({{"nubrel-test-archives.desktop", "Utility;Archiving;"}});
  write_script(folder_ / "bin/apt-get", "exit 1");
  EXPECT_EQ(find_package_installer().error(), errc::installer_unavailable);
}

#endif

}  // namespace
}  // namespace nubrel::platform::install
