#include "platform/process/own_process.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/files/wide_text.h"

namespace nubrel::platform::process {

std::filesystem::path own_executable_path() {
  // The call cuts a long path to the buffer without saying how long it is, so the buffer grows.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::wstring path(size, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return {};
    if (length < size) return std::filesystem::path(path.substr(0, length));
  }
  return {};
}

// The user's security identifier ("S-1-5-21-..."), which no two accounts share.
std::string own_user_id() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> user(size);
  std::string id;
  wchar_t* text = nullptr;
  if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    id = files::utf8_from_wide(text);
    LocalFree(text);
  }
  CloseHandle(token);
  return id;
}

}  // namespace nubrel::platform::process
