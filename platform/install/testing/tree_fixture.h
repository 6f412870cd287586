// Small installed trees and ZIP archives of them for tests: every file of a tree ends with the
// version it belongs to, so a tree that mixes two versions shows it.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"
#include "platform/install/tree_archive.h"

namespace nubrel::platform::install::testing {

// The kinds of an entry's Unix mode, as the archive holds it on every system.
inline constexpr std::uint32_t kFolderMode = 0040000;
inline constexpr std::uint32_t kFileMode = 0100000;
inline constexpr std::uint32_t kLinkMode = 0120000;
inline constexpr std::uint32_t kPipeMode = 0010000;
inline constexpr std::uint32_t kTypeBits = 0170000;

// How the program's file starts on this system.
#ifdef _WIN32
inline constexpr char kProgramStart[] = "MZ";
#else
inline constexpr char kProgramStart[] =
    "\x7f"
    "ELF";
#endif

struct ArchiveEntry {
  std::string name;  // a folder's ends with '/'
  std::string content;  // a link's is its target
  std::uint32_t mode = kFileMode | 0644;
};

inline bool is_link(const ArchiveEntry& entry) { return (entry.mode & kTypeBits) == kLinkMode; }

// The tree's files, all of `version`: the program, two libraries (one through a link), the
// desktop entry and an icon.
inline std::vector<ArchiveEntry> tree_entries(const std::string& version) {
  return {
      {"bin/", "", kFolderMode | 0755},
      {kTreeProgram, std::string(kProgramStart) + " program " + version, kFileMode | 0755},
      {"lib/nubrel/", "", kFolderMode | 0755},
      {"lib/nubrel/liblivekit_ffi.so", "room client " + version, kFileMode | 0644},
      {"lib/nubrel/librnnoise.so.0", "denoiser " + version, kFileMode | 0755},
      {"lib/nubrel/librnnoise.so", "librnnoise.so.0", kLinkMode | 0777},
      {"share/applications/nubrel.desktop", "[Desktop Entry] " + version, kFileMode | 0644},
      {"share/icons/hicolor/16x16/apps/nubrel.png", "icon " + version, kFileMode | 0644},
  };
}

// A ZIP archive of `entries`, each with its mode.
inline std::vector<std::uint8_t> make_archive(const std::vector<ArchiveEntry>& entries) {
  nubrel::testing::TempFolder scratch;
  const auto path = scratch / "tree.zip";
  int failure = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
  for (const auto& entry : entries) {
    zip_int64_t index = -1;
    if (entry.name.ends_with('/')) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     entry.mode << 16);
  }
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays the entries out at `prefix` as an install would (a link as a copy on Windows, as the
// unpack makes it there).
inline void install_entries(const std::filesystem::path& prefix, const std::vector<ArchiveEntry>& entries) {
  for (const auto& entry : entries) {
    const auto path = prefix / entry.name;
    if (entry.name.ends_with('/')) {
      std::filesystem::create_directories(path);
    } else if (is_link(entry)) {
      std::filesystem::create_directories(path.parent_path());
#ifdef _WIN32
      std::filesystem::copy_file(path.parent_path() / entry.content, path);
#else
      std::filesystem::create_symlink(entry.content, path);
#endif
    } else {
      std::filesystem::create_directories(path.parent_path());
      nubrel::testing::write_file(path, entry.content);
      std::filesystem::permissions(path, static_cast<std::filesystem::perms>(entry.mode & 07777));
    }
  }
}

// The versions that the tree's files at `prefix` end with: one for a whole tree.
inline std::set<std::string> versions_in(const std::filesystem::path& prefix, const std::vector<ArchiveEntry>& shape) {
  std::set<std::string> versions;
  for (const auto& entry : shape) {
    if (entry.name.ends_with('/') || is_link(entry)) continue;
    const std::string content = nubrel::testing::read_file(prefix / entry.name);
    versions.insert(content.empty() ? "missing" : content.substr(content.rfind(' ') + 1));
  }
  return versions;
}

}  // namespace nubrel::platform::install::testing
