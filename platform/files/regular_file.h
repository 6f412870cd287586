// Reading files that come from outside or from a folder others can write to: a path may name a
// FIFO, a device or a link to one, which must neither block the reader nor be taken for a file,
// and a file may be far larger than its reader expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/file_handle.h"

namespace nubrel::platform::files {

struct RegularFile {
  FileHandle file;
  std::uint64_t size = 0;
};

// Opens for reading without blocking and keeps the file only when it is a regular one.
std::optional<RegularFile> open_regular_file(const std::filesystem::path& path);

// At most `limit` bytes from the start of the file; none on a read error.
std::optional<std::string> read_up_to(const RegularFile& file, std::size_t limit);

// The whole content of a regular file of at most `limit` bytes; none for anything else.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace nubrel::platform::files
