#include "platform/files/app_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace nubrel::platform::files {

Result<std::filesystem::path> resolve_app_data_dir() {
  PWSTR local = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local))) {
    folder = local;
  }
  CoTaskMemFree(local);
  if (folder.empty() || !folder.is_absolute()) return error(errc::config_unavailable);
  return folder / kAppIdentifier;
}

}  // namespace nubrel::platform::files
