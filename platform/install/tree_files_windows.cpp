#include <windows.h>

#include <random>

#include "platform/install/detail/tree_files.h"

namespace nubrel::platform::install::detail {

namespace fs = std::filesystem;

// CREATE_NEW fails on anything at the name, a link included.
files::FileHandle create_tree_file(const fs::path& path, unsigned) {
  return files::FileHandle(reinterpret_cast<files::FileHandle::Native>(CreateFileW(
      path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

bool keep_permissions(const files::FileHandle&, unsigned) { return true; }

bool make_tree_link(const std::string& target, const fs::path& path) {
  const fs::path source =
      path.parent_path() / fs::path(std::u8string(target.begin(), target.end()));
  return CopyFileW(source.c_str(), path.c_str(), TRUE) != 0;
}

bool runnable(const fs::path&) { return true; }

bool rename_entry(const fs::path& from, const fs::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::optional<std::uint64_t> volume_of(const fs::path& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL known = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return information.dwVolumeSerialNumber;
}

// A new folder inherits its parent's access, which in this user's tree is this user's.
std::optional<fs::path> make_staging_folder(const fs::path& parent, const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int letter = 0; letter < 6; ++letter)
      name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    const fs::path folder = parent / name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace nubrel::platform::install::detail
