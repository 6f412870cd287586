// Creating files by path without trusting what is at the path: nothing is ever created or written
// through a link at the name.
#pragma once

#include <filesystem>

#include "platform/files/file_handle.h"

namespace nubrel::platform::files {

// Who may use a file this process creates. The umask narrows it, except for a program, which its
// owner can always run.
enum class FileAccess {
  owner,           // read and written by this user alone
  everyone_reads,  // written by this user, read by every user
  owner_runs,      // a program this user alone reads, writes and runs
};

// Creates `path`, which must not exist yet (not even as a link), for writing.
FileHandle create_new_file(const std::filesystem::path& path, FileAccess access);

// Creates `path` or empties the file there for writing; a link at the name is refused. A file
// already there keeps its access, except a program's.
FileHandle create_or_empty_file(const std::filesystem::path& path, FileAccess access);

// Flushes a folder's entries, so the files created and renamed in it reach the disk.
bool flush_folder(const std::filesystem::path& folder);

}  // namespace nubrel::platform::files
