#include "platform/files/app_folder.h"

namespace nubrel::platform::files {

std::filesystem::path legacy_app_data_dir(const std::filesystem::path& app_folder) {
  auto parent = app_folder.parent_path();
  if (parent.empty() || parent == app_folder) return {};
  return parent / kLegacyAppIdentifier;
}

}  // namespace nubrel::platform::files
