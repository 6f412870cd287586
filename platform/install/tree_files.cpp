#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/install/detail/tree_files.h"

namespace nubrel::platform::install::detail {

namespace fs = std::filesystem;

files::FileHandle create_tree_file(const fs::path& path, unsigned permissions) {
  const int creating = O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  return files::FileHandle(::open(path.c_str(), creating, static_cast<mode_t>(permissions)));
}

bool keep_permissions(const files::FileHandle& file, unsigned permissions) {
  return ::fchmod(static_cast<int>(file.native()), static_cast<mode_t>(permissions)) == 0;
}

bool make_tree_link(const std::string& target, const fs::path& path) {
  return ::symlink(target.c_str(), path.c_str()) == 0;
}

bool runnable(const fs::path& path) {
  std::error_code failed;
  const auto status = fs::symlink_status(path, failed);
  return !failed && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

bool rename_entry(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::uint64_t> volume_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_dev);
}

std::optional<fs::path> make_staging_folder(const fs::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

}  // namespace nubrel::platform::install::detail
