// Reading files that come from outside: a path may name a FIFO or a device, which must neither
// block a worker nor be taken for a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/file_descriptor.h"

namespace nubrel::radio {

struct RegularFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

// Opens for reading without blocking and keeps the file only when it is a regular one.
std::optional<RegularFile> open_regular_file(const std::filesystem::path& path);

// At most `limit` bytes from the start of the file; none on a read error.
std::optional<std::string> read_up_to(const RegularFile& file, std::size_t limit);

}  // namespace nubrel::radio
