#include "platform/files/regular_file.h"

#include <windows.h>

namespace nubrel::platform::files {

std::optional<RegularFile> open_regular_file(const std::filesystem::path& path) {
  // Links are followed, as on Linux; a folder does not open without backup semantics, and a
  // pipe or device opens without waiting (a pipe with no free instance refuses at once), so
  // its type is seen before anything is read. Writers may replace the file while it is read.
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle file(reinterpret_cast<FileHandle::Native>(CreateFileW(
      path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
      nullptr)));
  if (!file) return std::nullopt;
  const auto handle = reinterpret_cast<HANDLE>(file.native());
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  const auto size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                    information.nFileSizeLow;
  return RegularFile{std::move(file), size};
}

}  // namespace nubrel::platform::files
