// The update of a tree installed in a prefix: one ZIP archive of the whole tree, bin/nubrel,
// lib/nubrel/ and share/, with each entry's Unix mode in its external attributes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"

namespace nubrel::platform::install {

// On Windows the program is bin/nubrel.exe, a PE file, and links in the archive become copies.
#ifdef _WIN32
inline constexpr char kTreeProgram[] = "bin/nubrel.exe";
#else
inline constexpr char kTreeProgram[] = "bin/nubrel";
#endif
inline constexpr char kTreeLibraries[] = "lib/nubrel";

// Unpacks `archive` into `folder` (existing and empty) and checks the tree it gives: an ELF
// executable at bin/nubrel and a lib/nubrel/ folder. It takes folders, regular files (with their
// permission bits, never writable by others) and symbolic links to a file name in their own
// folder, nothing outside bin/nubrel, lib/nubrel/ and share/, and no absolute or ".." name. Every
// file and folder is flushed to disk before it returns. Fails with "invalid_package" or
// "install_failed"; the caller removes `folder` then.
Status unpack_tree_archive(std::span<const std::uint8_t> archive, const std::filesystem::path& folder);

}  // namespace nubrel::platform::install
