// Crash-safe file writes: content reaches a flushed temporary file first, then one atomic rename
// puts it in place, so a reader sees the old file or the new one, never a partial one.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace nubrel {

// Creates or truncates `path` with mode 0600, writes all of `bytes` and flushes it to disk.
// Fails with "config_unavailable".
Status write_flushed_file(const std::filesystem::path& path, std::string_view bytes);

// Moves `from` over `to` (replacing it) and flushes the folder entry. Fails with
// "config_unavailable"; the operating system's error is not kept.
Status replace_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to);

// write_flushed_file(temporary) then replace_file_atomically(temporary, target); on failure the
// temporary file is removed and `target` is left as it was.
Status write_file_atomically(const std::filesystem::path& target,
                             const std::filesystem::path& temporary, std::string_view bytes);

// Removes a file, ignoring every failure.
void remove_file_quietly(const std::filesystem::path& path);

// The steps of a write, for tests that interrupt one of them.
enum class FileStep { create, write, flush, rename, flush_folder };

// Makes the given step fail in every thread until reset; only tests call it.
void inject_file_fault_for_testing(std::optional<FileStep> step);

}  // namespace nubrel
