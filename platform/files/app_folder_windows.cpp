#include "platform/files/app_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace nubrel::platform::files {

namespace {

// The variable as the system keeps it, in UTF-16, so that no user name is lost to a code page.
std::filesystem::path absolute_from_env(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  std::wstring value(MAX_PATH, L'\0');
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), MAX_PATH);
  if (length >= MAX_PATH) {
    value.resize(length);
    length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
  }
  value.resize(length < value.size() ? length : 0);
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path known_local_folder() {
  PWSTR local = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local))) {
    folder = local;
  }
  CoTaskMemFree(local);
  return folder.is_absolute() ? folder : std::filesystem::path();
}

}  // namespace

// The system sets the variable to its known folder in every session; honouring it first lets a
// test, or the program a test starts, have a folder of its own, as XDG_DATA_HOME does on Linux.
Result<std::filesystem::path> resolve_app_data_dir() {
  auto folder = absolute_from_env(kAppDataParentVariable);
  if (folder.empty()) folder = known_local_folder();
  if (folder.empty()) return error(errc::config_unavailable);
  return folder / kAppIdentifier;
}

}  // namespace nubrel::platform::files
