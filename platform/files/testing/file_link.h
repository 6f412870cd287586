// Symbolic links to files for tests, made and seen the same way on each system.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <system_error>

namespace nubrel::platform::files::testing {

// Why a test's link cases did not run.
inline constexpr char kNoFileLinks[] =
    "this system makes no file links: the link cases did not run";

// Whether `path` is a link itself, whatever it points to.
inline bool is_file_link(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ignored;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
#endif
}

// Makes `at` a link to the file `target`, which need not exist; false when none was made.
inline bool make_file_link(const std::filesystem::path& target, const std::filesystem::path& at) {
#ifdef _WIN32
  // Wine says it made the link and makes nothing, so what is at the name decides.
  CreateSymbolicLinkW(at.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  return is_file_link(at);
#else
  std::error_code failed;
  std::filesystem::create_symlink(target, at, failed);
  return !failed;
#endif
}

// Always on Linux; on Windows only for a user allowed to (developer mode, an administrator),
// and never under Wine 8.0.
inline bool system_makes_file_links() {
#ifdef _WIN32
  static const bool makes = [] {
    const auto at = std::filesystem::temp_directory_path() /
                    ("nubrel-link-probe." + std::to_string(GetCurrentProcessId()));
    const bool made = make_file_link(at.parent_path() / "absent", at);
    DeleteFileW(at.c_str());
    return made;
  }();
  return makes;
#else
  return true;
#endif
}

}  // namespace nubrel::platform::files::testing
