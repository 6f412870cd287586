#include "platform/files/open_file.h"

#include <windows.h>

namespace nubrel::platform::files {

namespace {

// Windows has no access bits to give: a new file takes the access list its folder hands down,
// which under the user's profile is this user's (and the system's) alone, and any file may be
// run. Readers may share it, and a later write may replace it while one reads.
FileHandle create_for_writing(const std::filesystem::path& path, DWORD disposition) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return FileHandle(reinterpret_cast<FileHandle::Native>(file));
}

bool is_link(const FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  return !GetFileInformationByHandle(reinterpret_cast<HANDLE>(file.native()), &information) ||
         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

FileHandle create_new_file(const std::filesystem::path& path, FileAccess) {
  return create_for_writing(path, CREATE_NEW);
}

FileHandle create_or_empty_file(const std::filesystem::path& path, FileAccess) {
  // Opened as it is, so a link is seen (and refused) before anything is emptied.
  FileHandle file = create_for_writing(path, OPEN_ALWAYS);
  if (!file || is_link(file) || !SetEndOfFile(reinterpret_cast<HANDLE>(file.native()))) return {};
  return file;
}

bool flush_folder(const std::filesystem::path& folder) {
  // A no-op on Windows: the file system's journal keeps a folder's entries, and the renames that
  // must reach the disk are made with MOVEFILE_WRITE_THROUGH. Only a missing folder fails.
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace nubrel::platform::files
