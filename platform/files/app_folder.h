// The per-user application folder and its legacy sibling.
#pragma once

#include <filesystem>

#include "base/build_info.h"
#include "base/result.h"

namespace nubrel::platform::files {

inline constexpr char kLegacyAppIdentifier[] = "fr.torvane.nubrel";

// The environment variable naming the folder that holds the application folder, which tests
// (and a program they start) point elsewhere.
#ifdef _WIN32
inline constexpr char kAppDataParentVariable[] = "LOCALAPPDATA";
#else
inline constexpr char kAppDataParentVariable[] = "XDG_DATA_HOME";
#endif

// The folder for this user's application data, named kAppIdentifier; not created here. On
// Linux $XDG_DATA_HOME/com.nubrel.app, else ~/.local/share/com.nubrel.app, failing with
// "config_unavailable" when neither variable gives an absolute folder; on Windows
// %LOCALAPPDATA%\com.nubrel.app, else (the variable missing or not absolute) the same in the
// system's known folder for local application data, failing the same way when it names none.
Result<std::filesystem::path> resolve_app_data_dir();

// The legacy folder beside the application folder, or an empty path when it has no parent.
std::filesystem::path legacy_app_data_dir(const std::filesystem::path& app_folder);

}  // namespace nubrel::platform::files
