#include "platform/install/program_restart.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel::platform::install {

namespace {

// This process's command line past the program's name, as the system splits the name off: up to
// its closing quote, or to the first blank.
std::wstring_view arguments_text() {
  const std::wstring_view line = GetCommandLineW();
  std::size_t end = 0;
  if (line.starts_with(L'"')) {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    end = std::min(line.find_first_of(L" \t"), line.size());
  }
  return line.substr(end);
}

// An inheritable copy of a standard handle, none when this process has none.
HANDLE inheritable_copy(DWORD which) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

bool start_again(const std::filesystem::path& executable) {
  // The arguments pass on as this process got them, never split and joined again.
  std::wstring line = L"\"" + executable.native() + L"\"" + std::wstring(arguments_text());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  std::vector<HANDLE> inherited;
  HANDLE* targets[] = {&startup.StartupInfo.hStdInput, &startup.StartupInfo.hStdOutput,
                       &startup.StartupInfo.hStdError};
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int stream = 0; stream < 3; ++stream) {
    *targets[stream] = inheritable_copy(streams[stream]);
    if (*targets[stream] != nullptr) inherited.push_back(*targets[stream]);
  }
  // Only the three standard handles: one that a library left inheritable must not keep its other
  // end waiting on the new program.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (!inherited.empty() && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.lpAttributeList = attributes;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION started{};
  const bool ok = CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr,
                                 startup.lpAttributeList != nullptr, flags, nullptr, nullptr,
                                 &startup.StartupInfo, &started) != 0;
  if (ok) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  return ok;
}

}  // namespace

void restart_program(const std::filesystem::path& executable) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (start_again(executable)) std::_Exit(EXIT_SUCCESS);
  std::fprintf(stderr, "nubrel: cannot start %s\n", executable.string().c_str());
  std::_Exit(EXIT_FAILURE);
}

}  // namespace nubrel::platform::install
