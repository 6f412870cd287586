// What this process knows of itself.
#pragma once

#include <filesystem>
#include <string>

namespace nubrel::platform::process {

// The running executable's path, or an empty path when the system cannot tell.
std::filesystem::path own_executable_path();

// This process's user as text that tells the users of one machine apart.
std::string own_user_id();

}  // namespace nubrel::platform::process
