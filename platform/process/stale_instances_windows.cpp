#include "platform/process/stale_instances.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace nubrel::platform::process {

namespace {

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring image_of(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD length = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &length)) return {};
  path.resize(length);
  return path;
}

// File names on Windows ignore case, so two spellings of one path name one program.
bool same_path(std::wstring_view a, std::wstring_view b) {
  return !a.empty() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::vector<char> user_of(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  OwnedHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  return user;
}

bool same_user(const std::vector<char>& a, const std::vector<char>& b) {
  return !a.empty() && !b.empty() &&
         EqualSid(reinterpret_cast<const TOKEN_USER*>(a.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(b.data())->User.Sid);
}

// The instance lock is named in the session's own namespace ("Local\..."): a copy in another
// session holds its lock where this process cannot see it.
bool same_session(DWORD pid, DWORD own_session) {
  DWORD session = 0;
  return ProcessIdToSessionId(pid, &session) && session == own_session;
}

}  // namespace

int terminate_stale_instances(const std::filesystem::path& executable,
                              const std::function<bool(int pid)>& holds_lock) {
  if (executable.empty()) return 0;
  const DWORD own = GetCurrentProcessId();
  DWORD own_session = 0;
  const auto own_user = user_of(GetCurrentProcess());
  if (own_user.empty() || !ProcessIdToSessionId(own, &own_session)) return 0;
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  int killed = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == own || entry.th32ProcessID == 0) continue;
    // The handle pins the process, so an id reused after the checks is never hit.
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                    entry.th32ProcessID));
    if (!process.valid() || !same_path(image_of(process.get()), executable.native())) continue;
    if (!same_user(user_of(process.get()), own_user) ||
        !same_session(entry.th32ProcessID, own_session))
      continue;
    if (holds_lock(static_cast<int>(entry.th32ProcessID))) continue;
    if (TerminateProcess(process.get(), 1)) ++killed;
  }
  return killed;
}

}  // namespace nubrel::platform::process
