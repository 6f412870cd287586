#include "platform/files/regular_file.h"

#include <algorithm>

namespace nubrel::platform::files {

std::optional<std::string> read_up_to(const RegularFile& file, std::size_t limit) {
  std::string bytes(std::min<std::uint64_t>(file.size, limit), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() >= limit) break;
      bytes.resize(std::min(limit, bytes.size() + 65536));
    }
    long count = file.file.read_at(bytes.data() + filled, bytes.size() - filled, filled);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  auto file = open_regular_file(path);
  if (!file || file->size > limit) return std::nullopt;
  auto bytes = read_up_to(*file, limit + 1);
  if (!bytes || bytes->size() > limit) return std::nullopt;
  return bytes;
}

}  // namespace nubrel::platform::files
