// The child the process tests start on Windows, where they cannot write shell scripts: its first
// argument names what it does, the rest are that job's. It writes its bytes as they are, with no
// text-mode line ends.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), static_cast<int>(narrow.size()),
                      nullptr, nullptr);
  return narrow;
}

void write(DWORD stream, std::string_view bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}

// Where the standard input comes from and whether a handle of the parent reached this process.
std::string standard_streams(HANDLE parents) {
  std::string report;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char byte;
  DWORD count = 1;
  const bool null_input = GetFileType(input) == FILE_TYPE_CHAR &&
                          ReadFile(input, &byte, 1, &count, nullptr) && count == 0;
  report += null_input ? "null\n" : "other\n";
  DWORD flags = 0;
  report += GetHandleInformation(parents, &flags) && GetFileType(parents) == FILE_TYPE_PIPE
                ? "leaked\n"
                : "closed\n";
  report += "error mode " + std::to_string(GetErrorMode()) + "\n";
  return report;
}

// Starts a copy of this program that sleeps, writes its id to `record` and goes on as `then` says.
int start_sleeper(const std::wstring& record, std::wstring_view then) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = std::wstring(L"\"") + self + L"\" sleep 600";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started)) {
    return 125;
  }
  const std::string id = std::to_string(started.dwProcessId) + "\n";
  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            0, nullptr);
  DWORD written = 0;
  WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
  CloseHandle(file);
  if (then == L"exit") return 3;
  Sleep(INFINITE);
  return 0;
}

// Copies the file its last argument names to `copy`, which appears whole or not at all, as an
// installer handed a package would take it.
int copy_last(const std::wstring& copy, const std::wstring& last) {
  const std::wstring partial = copy + L".partial";
  if (!CopyFileW(last.c_str(), partial.c_str(), FALSE)) return 1;
  return MoveFileExW(partial.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}

// A copy started with no job at all stands for an installer: it leaves "<its path>.ran" beside it.
int record_start() {
  wchar_t self[MAX_PATH];
  const std::wstring record =
      std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH)) + L".ran";
  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(file);
  return 0;
}

}  // namespace

int wmain(int count, wchar_t** given) {
  std::vector<std::wstring> arguments(given + 1, given + count);
  if (arguments.empty()) return record_start();
  const std::wstring& job = arguments[0];
  if (job == L"arguments") {
    for (std::size_t at = 1; at < arguments.size(); ++at)
      write(STD_OUTPUT_HANDLE, "[" + utf8(arguments[at]) + "]\n");
    write(STD_ERROR_HANDLE, "oops\n");
    return 3;
  }
  if (job == L"folder") {
    wchar_t folder[MAX_PATH];
    write(STD_OUTPUT_HANDLE,
          utf8(std::wstring_view(folder, GetCurrentDirectoryW(MAX_PATH, folder))) + "\n");
    return 0;
  }
  if (job == L"exit" && arguments.size() == 2) return _wtoi(arguments[1].c_str());
  if (job == L"sleep" && arguments.size() == 2) {
    Sleep(static_cast<DWORD>(_wtoi(arguments[1].c_str())) * 1000);
    return 0;
  }
  if (job == L"print" && arguments.size() == 2) {
    write(STD_OUTPUT_HANDLE, utf8(arguments[1]));
    return 0;
  }
  if (job == L"fill" && arguments.size() == 2) {
    write(STD_OUTPUT_HANDLE,
          std::string(static_cast<std::size_t>(_wtoi(arguments[1].c_str())), 'x'));
    write(STD_ERROR_HANDLE, "done\n");
    return 0;
  }
  if (job == L"standard-streams" && arguments.size() == 2) {
    write(
        STD_OUTPUT_HANDLE,
        standard_streams(reinterpret_cast<HANDLE>(_wcstoui64(arguments[1].c_str(), nullptr, 10))));
    return 0;
  }
  if (job == L"start-sleeper" && arguments.size() == 3)
    return start_sleeper(arguments[1], arguments[2]);
  if (job == L"copy-last" && arguments.size() >= 3)
    return copy_last(arguments[1], arguments.back());
  return 120;
}
