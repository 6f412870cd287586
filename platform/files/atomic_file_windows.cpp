#include "platform/files/detail/atomic_file_steps.h"

#include <windows.h>

namespace nubrel::platform::files::detail {

ProcessId own_process_id() { return GetCurrentProcessId(); }

bool is_running(ProcessId process) {
  if (process == GetCurrentProcessId()) return true;
  HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  // Only an id that names no process is refused as a parameter; another user's process may
  // refuse to be looked at.
  if (opened == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD exit_code = 0;
  const bool running = !GetExitCodeProcess(opened, &exit_code) || exit_code == STILL_ACTIVE;
  CloseHandle(opened);
  return running;
}

bool rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool is_link(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace nubrel::platform::files::detail
