// What finding the install asks of the system.
#pragma once

#include <filesystem>
#include <optional>

namespace nubrel::platform::install::detail {

// Whether this user may create and rename files in `folder`.
bool folder_writable(const std::filesystem::path& folder);

// The prefix that the system's package manager installs the program under ("/usr"), none where
// the system has no such manager.
std::optional<std::filesystem::path> system_package_prefix();

}  // namespace nubrel::platform::install::detail
