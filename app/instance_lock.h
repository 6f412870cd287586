// The per-user instance lock: its only use is to tell a first start, which ends stale copies of
// the program, from a start while an instance runs.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace nubrel::app {

// $XDG_RUNTIME_DIR/com.nubrel.app.instance-v2.lock, else a private folder of this user in /tmp.
Result<std::filesystem::path> instance_lock_path();

// True when no other process holds the lock. The lock stays held, close-on-exec, until the
// process ends.
Result<bool> acquire_instance_lock(const std::filesystem::path& path);

}  // namespace nubrel::app
