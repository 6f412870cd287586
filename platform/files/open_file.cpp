#include "platform/files/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace nubrel::platform::files {

namespace {

mode_t mode_of(FileAccess access) {
  switch (access) {
    case FileAccess::owner:
      return 0600;
    case FileAccess::everyone_reads:
      return 0644;
    case FileAccess::owner_runs:
      return 0700;
  }
  return 0600;
}

FileHandle create_for_writing(const std::filesystem::path& path, int flags, FileAccess access) {
  const int opening = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags;
  FileHandle file(::open(path.c_str(), opening, mode_of(access)));
  // The mode given at creation is narrowed by the umask and leaves a file already there alone.
  const bool runnable = access != FileAccess::owner_runs ||
                        (file && ::fchmod(static_cast<int>(file.native()), 0700) == 0);
  if (!runnable) return {};
  return file;
}

}  // namespace

FileHandle create_new_file(const std::filesystem::path& path, FileAccess access) {
  return create_for_writing(path, O_EXCL, access);
}

FileHandle create_or_empty_file(const std::filesystem::path& path, FileAccess access) {
  return create_for_writing(path, O_TRUNC, access);
}

bool flush_folder(const std::filesystem::path& folder) {
  FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return handle && handle.flush();
}

}  // namespace nubrel::platform::files
