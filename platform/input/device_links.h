// Device texts that stay the same across restarts and replugs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nubrel::platform::input {

inline constexpr const char* kByIdFolder = "/dev/input/by-id";

// The link in `folder` that points to the device node (the first in name order when several
// do), as a path inside `folder`; nothing when none does.
std::optional<std::string> by_id_link(const std::string& node,
                                      const std::filesystem::path& folder = kByIdFolder);

}  // namespace nubrel::platform::input
