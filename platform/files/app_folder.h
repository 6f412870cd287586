// The per-user application folder and its legacy sibling.
#pragma once

#include <filesystem>

#include "base/build_info.h"
#include "base/result.h"

namespace nubrel::platform::files {

inline constexpr char kLegacyAppIdentifier[] = "fr.torvane.nubrel";

// The folder for this user's application data, named kAppIdentifier; not created here. On
// Linux $XDG_DATA_HOME/com.nubrel.app, else ~/.local/share/com.nubrel.app, failing with
// "config_unavailable" when neither variable gives an absolute folder; on Windows in the local
// application data folder (%LOCALAPPDATA%), failing the same way when the system names none.
Result<std::filesystem::path> resolve_app_data_dir();

// The legacy folder beside the application folder, or an empty path when it has no parent.
std::filesystem::path legacy_app_data_dir(const std::filesystem::path& app_folder);

}  // namespace nubrel::platform::files
