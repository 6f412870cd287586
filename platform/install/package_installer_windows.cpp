#include "platform/install/package_installer.h"

#include "platform/process/child_process.h"

namespace nubrel::platform::install {

// An update's package on Windows is an installer program of its own, so nothing else is needed to
// run it; a command, when given, is run with the package's path last.
Result<PackageInstaller> find_package_installer() {
  return PackageInstaller{{}, "", "the package's installer"};
}

Status start_package_installer(const PackageInstaller& installer,
                               const std::filesystem::path& package) {
  process::Command command{package, {}};
  if (!installer.command.empty()) {
    command = {std::filesystem::path(std::u8string(installer.command.front().begin(),
                                                   installer.command.front().end())),
               {installer.command.begin() + 1, installer.command.end()}};
    const auto package_text = package.u8string();
    command.arguments.emplace_back(package_text.begin(), package_text.end());
  }
  auto child = process::Child::start(command);
  if (!child.ok()) return error(errc::installer_unavailable);
  child->detach();
  return {};
}

}  // namespace nubrel::platform::install
