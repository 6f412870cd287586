// Small installed trees and ZIP archives of them for tests: every file of a tree ends with the
// version it belongs to, so a tree that mixes two versions shows it.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"

namespace nubrel::platform::install::testing {

struct ArchiveEntry {
  std::string name;  // a folder's ends with '/'
  std::string content;  // a link's is its target
  mode_t mode = S_IFREG | 0644;
};

// The tree's files, all of `version`: the program, two libraries (one through a link), the
// desktop entry and an icon.
inline std::vector<ArchiveEntry> tree_entries(const std::string& version) {
  return {
      {"bin/", "", S_IFDIR | 0755},
      {"bin/nubrel", "\x7f" "ELF program " + version, S_IFREG | 0755},
      {"lib/nubrel/", "", S_IFDIR | 0755},
      {"lib/nubrel/liblivekit_ffi.so", "room client " + version, S_IFREG | 0644},
      {"lib/nubrel/librnnoise.so.0", "denoiser " + version, S_IFREG | 0755},
      {"lib/nubrel/librnnoise.so", "librnnoise.so.0", S_IFLNK | 0777},
      {"share/applications/nubrel.desktop", "[Desktop Entry] " + version, S_IFREG | 0644},
      {"share/icons/hicolor/16x16/apps/nubrel.png", "icon " + version, S_IFREG | 0644},
  };
}

// A ZIP archive of `entries`, each with its mode.
inline std::vector<std::uint8_t> make_archive(const std::vector<ArchiveEntry>& entries) {
  nubrel::testing::TempFolder scratch;
  const auto path = scratch / "tree.zip";
  int failure = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
  for (const auto& entry : entries) {
    zip_int64_t index = -1;
    if (entry.name.ends_with('/')) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(entry.mode) << 16);
  }
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays the entries out at `prefix` as an install would.
inline void install_entries(const std::filesystem::path& prefix, const std::vector<ArchiveEntry>& entries) {
  for (const auto& entry : entries) {
    const auto path = prefix / entry.name;
    if (entry.name.ends_with('/')) {
      std::filesystem::create_directories(path);
    } else if (S_ISLNK(entry.mode)) {
      std::filesystem::create_directories(path.parent_path());
      std::filesystem::create_symlink(entry.content, path);
    } else {
      std::filesystem::create_directories(path.parent_path());
      nubrel::testing::write_file(path, entry.content);
      ::chmod(path.c_str(), entry.mode & 07777);
    }
  }
}

// The versions that the tree's files at `prefix` end with: one for a whole tree.
inline std::set<std::string> versions_in(const std::filesystem::path& prefix, const std::vector<ArchiveEntry>& shape) {
  std::set<std::string> versions;
  for (const auto& entry : shape) {
    if (entry.name.ends_with('/') || S_ISLNK(entry.mode)) continue;
    const std::string content = nubrel::testing::read_file(prefix / entry.name);
    versions.insert(content.empty() ? "missing" : content.substr(content.rfind(' ') + 1));
  }
  return versions;
}

}  // namespace nubrel::platform::install::testing
