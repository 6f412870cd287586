// The per-user application folder and its legacy sibling.
#pragma once

#include <filesystem>

#include "base/build_info.h"
#include "base/result.h"

namespace nubrel {

inline constexpr char kLegacyAppIdentifier[] = "fr.torvane.nubrel";

// $XDG_DATA_HOME/com.nubrel.app, else ~/.local/share/com.nubrel.app; not created here.
// Fails with "config_unavailable" when neither variable gives an absolute folder.
Result<std::filesystem::path> resolve_app_data_dir();

// The legacy folder beside the application folder, or an empty path when it has no parent.
std::filesystem::path legacy_app_data_dir(const std::filesystem::path& app_folder);

}  // namespace nubrel
