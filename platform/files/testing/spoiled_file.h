// Things found at a file's name that are no file to read: a reader given one must neither block
// nor take it whole. Each system has its own: Linux a FIFO and a link to a device that never
// ends; Windows, which can put no pipe or device at a name of a folder, a link to its null
// device where this user may make links.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/testing/file_link.h"

namespace nubrel::platform::files::testing {

#ifdef _WIN32
enum class Spoil { link_to_device, folder, oversized };
#else
enum class Spoil { fifo, link_to_device, folder, oversized };
#endif

struct SpoiledFile {
  Spoil spoil;
  std::string_view name;
};

inline const std::vector<SpoiledFile>& spoiled_files() {
  static const std::vector<SpoiledFile> all = [] {
    std::vector<SpoiledFile> spoils;
#ifdef _WIN32
    if (system_makes_file_links()) spoils.push_back({Spoil::link_to_device, "a link to NUL"});
#else
    spoils.push_back({Spoil::fifo, "a FIFO"});
    spoils.push_back({Spoil::link_to_device, "a link to /dev/zero"});
#endif
    spoils.push_back({Spoil::folder, "a folder"});
    spoils.push_back({Spoil::oversized, "a file over the limit"});
    return spoils;
  }();
  return all;
}

// Replaces whatever is at `path`; an oversized file is sparse, one byte over `limit`.
inline void spoil_file(const std::filesystem::path& path, Spoil spoil, std::size_t limit) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  switch (spoil) {
#ifdef _WIN32
    case Spoil::link_to_device: make_file_link("\\\\.\\NUL", path); break;
#else
    case Spoil::fifo: ::mkfifo(path.c_str(), 0600); break;
    case Spoil::link_to_device: make_file_link("/dev/zero", path); break;
#endif
    case Spoil::folder: std::filesystem::create_directory(path, ignored); break;
    case Spoil::oversized:
      std::ofstream(path).put('{');
      std::filesystem::resize_file(path, limit + 1, ignored);
      break;
  }
}

}  // namespace nubrel::platform::files::testing
