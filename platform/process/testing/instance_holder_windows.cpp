// The copy of the client that the stale-copy tests start on Windows: "hold NAME" claims the
// instance NAME and serves it, "hold-mutex NAME" only makes the instance's mutex, as a copy does
// that hangs or shuts down. Each writes "ready\n" once it is so and then waits to be ended.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/files/wide_text.h"
#include "platform/shell/single_instance.h"

int wmain(int count, wchar_t** given) {
  using nubrel::platform::shell::SingleInstance;
  std::unique_ptr<SingleInstance> instance;
  if (count == 3 && std::wstring(given[1]) == L"hold") {
    auto claimed = SingleInstance::claim(nubrel::platform::files::utf8_from_wide(given[2]));
    if (!claimed.ok() || !(*claimed)->first()) return 1;
    instance = std::move(*claimed);
    instance->listen([](nubrel::platform::shell::SecondStart) {});
  } else if (count == 3 && std::wstring(given[1]) == L"hold-mutex") {
    const std::wstring mutex = L"Local\\" + std::wstring(given[2]);
    if (CreateMutexW(nullptr, FALSE, mutex.c_str()) == nullptr) return 1;
  } else {
    return 120;
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr);
  Sleep(INFINITE);
  return 0;
}
