#include "platform/files/app_folder.h"

#include <cstdlib>

namespace nubrel::platform::files {

namespace {

std::filesystem::path absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

Result<std::filesystem::path> resolve_app_data_dir() {
  if (auto data_home = absolute_from_env(kAppDataParentVariable); !data_home.empty()) {
    return data_home / kAppIdentifier;
  }
  if (auto home = absolute_from_env("HOME"); !home.empty()) {
    return home / ".local" / "share" / kAppIdentifier;
  }
  return error(errc::config_unavailable);
}

}  // namespace nubrel::platform::files
