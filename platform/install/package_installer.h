// Handing a Debian package to the system's installer the way the desktop expects: pkexec running
// apt-get where both are present, else the desktop's software installer, the package manager
// application that opens .deb files. On Windows the package is an installer program itself,
// started as it is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::install {

struct PackageInstaller {
  // The program and its arguments before the package's path; empty for a software installer.
  std::vector<std::string> command;
  std::string application;  // the software installer's desktop entry id
  std::string name;         // for messages: "pkexec apt-get", or the application's name
};

// The first way that can be started here. Fails with "installer_unavailable".
Result<PackageInstaller> find_package_installer();

// Starts it on `package`, an absolute path, and returns once it runs; it lives on past this
// process, which may end then. Fails with "installer_unavailable".
Status start_package_installer(const PackageInstaller& installer, const std::filesystem::path& package);

}  // namespace nubrel::platform::install
