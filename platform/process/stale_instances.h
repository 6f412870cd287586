// Ending copies of the program left running from an earlier start.
#pragma once

#include <filesystem>
#include <functional>

namespace nubrel::platform::process {

// Kills every other process of this user whose executable path equals `executable` exactly (on
// Windows, whose file names ignore case, up to case), that shares this process's namespaces (on
// Windows, its session), so that its instance lock would be seen here, and that holds no lock by
// `holds_lock`; returns how many were signalled. Processes of other users, and copies whose
// namespaces cannot be read, are never touched.
int terminate_stale_instances(const std::filesystem::path& executable,
                              const std::function<bool(int pid)>& holds_lock);

}  // namespace nubrel::platform::process
