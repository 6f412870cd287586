#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace nubrel::platform::files {

std::optional<RegularFile> open_regular_file(const std::filesystem::path& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status;
  if (!file || ::fstat(static_cast<int>(file.native()), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return RegularFile{std::move(file), static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace nubrel::platform::files
