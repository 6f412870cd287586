// Ending copies of the program left running from an earlier start.
#pragma once

#include <filesystem>

namespace nubrel::app {

// The running executable's path, or an empty path when it cannot be read.
std::filesystem::path own_executable_path();

// Kills every other process of this user whose executable path equals `executable` exactly;
// returns how many were signalled. Processes of other users are never touched.
int terminate_stale_instances(const std::filesystem::path& executable);

}  // namespace nubrel::app
