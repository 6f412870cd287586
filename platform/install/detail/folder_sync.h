// Flushing a folder's entries, so renames and new files in it reach the disk in the order made.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "base/file_descriptor.h"

namespace nubrel::platform::install::detail {

inline bool sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.get()) == 0;
}

}  // namespace nubrel::platform::install::detail
