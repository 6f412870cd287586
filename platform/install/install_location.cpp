#include "platform/install/install_location.h"

#include "platform/install/detail/install_system.h"
#include "platform/install/tree_swap.h"
#include "platform/process/own_process.h"

namespace nubrel::platform::install {

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
  std::error_code failed;
  return fs::is_directory(path, failed);
}

// Test programs sit deeper in a build tree than the program does.
bool in_build_tree(const fs::path& folder) {
  std::error_code failed;
  for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    if (fs::exists(at / "CMakeCache.txt", failed)) return true;
  }
  return false;
}

}  // namespace

InstallLocation locate_install(const fs::path& executable) {
  if (executable.empty()) return {};
  const fs::path folder = executable.parent_path();
  const fs::path prefix = folder.parent_path();
  if (in_build_tree(folder)) return {InstallKind::build_tree, prefix, executable};
  if (folder.filename() != "bin") return {InstallKind::unmanaged, prefix, executable};
  if (prefix == detail::system_package_prefix())
    return {InstallKind::debian_package, prefix, executable};
  // Midway through a swap lib/nubrel/ may be gone for a moment; the update folder tells then.
  const bool ours = is_folder(prefix / "lib/nubrel") || is_folder(prefix / "lib" / kUpdateFolder);
  if (ours && detail::folder_writable(folder) && detail::folder_writable(prefix / "lib"))
    return {InstallKind::user_prefix, prefix, executable};
  return {InstallKind::unmanaged, prefix, executable};
}

InstallLocation running_install() { return locate_install(process::own_executable_path()); }

std::string_view install_kind_text(InstallKind kind) {
  switch (kind) {
    case InstallKind::debian_package:
      return "the Debian package";
    case InstallKind::user_prefix:
      return "a user prefix";
    case InstallKind::build_tree:
      return "a build tree";
    case InstallKind::unmanaged:
      break;
  }
  return "a tree this user cannot write";
}

}  // namespace nubrel::platform::install
