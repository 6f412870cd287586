#include "platform/files/file_handle.h"

#include <unistd.h>

#include <cerrno>

namespace nubrel::platform::files {

namespace {
int fd_of(FileHandle::Native handle) { return static_cast<int>(handle); }
}  // namespace

void FileHandle::reset(Native handle) {
  if (valid()) ::close(fd_of(handle_));
  handle_ = handle;
}

bool FileHandle::close() { return !valid() || ::close(fd_of(release())) == 0; }

bool FileHandle::write_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_of(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

long FileHandle::read(char* buffer, std::size_t size) const {
  for (;;) {
    ssize_t count = ::read(fd_of(handle_), buffer, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

long FileHandle::read_at(char* buffer, std::size_t size, std::uint64_t offset) const {
  for (;;) {
    ssize_t count = ::pread(fd_of(handle_), buffer, size, static_cast<off_t>(offset));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool FileHandle::flush() const { return ::fsync(fd_of(handle_)) == 0; }

}  // namespace nubrel::platform::files
