#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace nubrel::app {

namespace {

constexpr char kLockName[] = "com.nubrel.app.instance-v2.lock";

// A folder in /tmp that only this user owns and that is not a link someone planted.
Result<std::filesystem::path> private_tmp_folder() {
  std::filesystem::path folder = "/tmp/nubrel-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return error(errc::instance_lock_unavailable);
  struct stat info{};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0) {
    return error(errc::instance_lock_unavailable);
  }
  return folder;
}

}  // namespace

Result<std::filesystem::path> instance_lock_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && std::filesystem::path(runtime).is_absolute()) {
    return std::filesystem::path(runtime) / kLockName;
  }
  NUBREL_TRY(auto folder, private_tmp_folder());
  return folder / kLockName;
}

Result<bool> acquire_instance_lock(const std::filesystem::path& path) {
  static int held_fd = -1;
  if (held_fd >= 0) return true;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return error(errc::instance_lock_unavailable);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held_elsewhere = errno == EWOULDBLOCK;
    close(fd);
    if (held_elsewhere) return false;
    return error(errc::instance_lock_unavailable);
  }
  held_fd = fd;
  return true;
}

}  // namespace nubrel::app
