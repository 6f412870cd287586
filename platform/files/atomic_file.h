// Crash-safe file writes: content reaches a flushed temporary file first, then one atomic rename
// puts it in place, so a reader sees the old file or the new one, never a partial one. Every file
// this program replaces is written here.
//
// Temporary files carry the writer's process id and a random part, and are only ever created
// new: nothing planted at a name can be written through, and a dead writer's leftovers can be
// told from a live one's.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/files/file_handle.h"
#include "platform/files/open_file.h"

namespace nubrel::platform::files {

// A fresh temporary name beside `target`: "<target's stem>.<process id>.<random>.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Creates `path`, which must not exist yet (not even as a link), with `access`, writes all of
// `bytes` and flushes it to disk. Fails with "config_unavailable".
Status write_flushed_file(const std::filesystem::path& path, std::string_view bytes,
                          FileAccess access = FileAccess::owner);

// Moves `from` over `to` (replacing it, or a link at its name, never what a link points to) and
// flushes the folder entry. Fails with "config_unavailable"; the operating system's error is not
// kept.
Status replace_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to);

// write_flushed_file(a fresh temporary name) then replace_file_atomically over `target`; on
// failure the temporary file is removed and `target` is left as it was.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             FileAccess access = FileAccess::owner);

// The same with content that `write` puts into the temporary file; its failure is passed on.
Status write_file_atomically(const std::filesystem::path& target,
                             const std::function<Status(const FileHandle& file)>& write,
                             FileAccess access);

// Removes a file, ignoring every failure.
void remove_file_quietly(const std::filesystem::path& path);

// Removes the temporary files that processes no longer running left in `folder` and the
// folders below it; those of running processes stay.
void remove_dead_temporaries(const std::filesystem::path& folder);

// The steps of a write, for tests that interrupt one of them.
enum class FileStep { create, write, flush, rename, flush_folder };

// Makes the given step fail in every thread until reset; only tests call it.
void inject_file_fault_for_testing(std::optional<FileStep> step);

}  // namespace nubrel::platform::files
