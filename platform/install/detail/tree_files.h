// The calls an update's tree makes of the system: creating its files and links, telling a
// program, renaming, and the volume a folder is on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/file_handle.h"

namespace nubrel::platform::install::detail {

// Creates `path`, where nothing may be yet (not even a link), for writing. `permissions` are the
// archive's POSIX bits, which Windows files have none of.
files::FileHandle create_tree_file(const std::filesystem::path& path, unsigned permissions);

// Gives a written file the bits exactly, as the umask narrowed them at its creation.
bool keep_permissions(const files::FileHandle& file, unsigned permissions);

// A link at `path` to `target`, a file name in the same folder. On Windows, which lets only
// administrators make symbolic links, a copy of that file.
bool make_tree_link(const std::string& target, const std::filesystem::path& path);

// Whether the regular file at `path` may be run: its owner's run bit; on Windows, every file.
bool runnable(const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file there, and so that the rename is on the disk when it
// returns where the system can tell (the caller flushes the folders on POSIX).
bool rename_entry(const std::filesystem::path& from, const std::filesystem::path& to);

// The file system `path` is on, none when it cannot be told.
std::optional<std::uint64_t> volume_of(const std::filesystem::path& path);

// A new folder in `parent` named `prefix` and a few random characters, this user's alone.
std::optional<std::filesystem::path> make_staging_folder(const std::filesystem::path& parent,
                                                         const std::string& prefix);

}  // namespace nubrel::platform::install::detail
