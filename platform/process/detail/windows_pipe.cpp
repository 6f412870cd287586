#include "platform/process/detail/windows_pipe.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace nubrel::platform::process::detail {

namespace {
files::FileHandle owned(HANDLE handle) {
  return files::FileHandle(reinterpret_cast<files::FileHandle::Native>(handle));
}
}  // namespace

std::optional<ChildPipe> make_child_pipe() {
  static std::atomic<unsigned> made{0};
  const std::wstring name = L"\\\\.\\pipe\\nubrel-child-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(made.fetch_add(1));
  // One instance, made here: a process that took the name first makes the start fail rather than
  // read the child's output.
  ChildPipe pipe;
  pipe.read = owned(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024,
      0, nullptr));
  if (!pipe.read) return std::nullopt;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  pipe.write =
      owned(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!pipe.write) return std::nullopt;
  return pipe;
}

}  // namespace nubrel::platform::process::detail
