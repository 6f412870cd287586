// The steps of an atomic write and its clean-up that each system takes its own way: who the
// writer is, whether a writer still runs, the rename over the target, and what is a link.
#pragma once

#include <cstdint>
#include <filesystem>

namespace nubrel::platform::files::detail {

using ProcessId = std::uint32_t;

ProcessId own_process_id();

// True while the process runs, for one that exists but is not this user's to look at, and for
// an id no process of this system can have: only a dead writer's files are removed.
bool is_running(ProcessId process);

// Renames `from` over `to`, replacing the file or the link at `to` (never what a link points
// to). Windows writes the rename through to the disk; on Linux the folder's flush does.
bool rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `path` is a link itself (on Windows any reparse point, a junction too), whatever it
// points to.
bool is_link(const std::filesystem::path& path);

}  // namespace nubrel::platform::files::detail
