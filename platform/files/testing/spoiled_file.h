// Things found at a file's name that are no file to read: a reader given one must neither block
// nor take it whole.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel::platform::files::testing {

enum class Spoil { fifo, link_to_dev_zero, folder, oversized };

struct SpoiledFile {
  Spoil spoil;
  std::string_view name;
};

inline const std::vector<SpoiledFile>& spoiled_files() {
  static const std::vector<SpoiledFile> all = {
      {Spoil::fifo, "a FIFO"},
      {Spoil::link_to_dev_zero, "a link to /dev/zero"},
      {Spoil::folder, "a folder"},
      {Spoil::oversized, "a file over the limit"},
  };
  return all;
}

// Replaces whatever is at `path`; an oversized file is sparse, one byte over `limit`.
inline void spoil_file(const std::filesystem::path& path, Spoil spoil, std::size_t limit) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  switch (spoil) {
    case Spoil::fifo: ::mkfifo(path.c_str(), 0600); break;
    case Spoil::link_to_dev_zero: std::filesystem::create_symlink("/dev/zero", path, ignored); break;
    case Spoil::folder: std::filesystem::create_directory(path, ignored); break;
    case Spoil::oversized:
      std::ofstream(path).put('{');
      std::filesystem::resize_file(path, limit + 1, ignored);
      break;
  }
}

}  // namespace nubrel::platform::files::testing
