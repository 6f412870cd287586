#include "platform/threads/sized_thread.h"

#include <windows.h>
#include <process.h>

#include "platform/files/wide_text.h"

namespace nubrel::platform::threads {

namespace {

struct Job {
  const char* name;
  const std::function<void()>* work;
};

// Windows before 10 1607 has no thread names, so the call is looked up rather than linked.
void name_this_thread(const char* name) {
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetThreadDescriptionFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                             "SetThreadDescription")));
  if (set_description) set_description(GetCurrentThread(), files::wide_from_utf8(name).c_str());
}

unsigned __stdcall thread_body(void* data) {
  const auto* job = static_cast<const Job*>(data);
  name_this_thread(job->name);
  (*job->work)();
  return 0;
}

}  // namespace

bool run_on_sized_thread(std::size_t stack_bytes, const char* name,
                         const std::function<void()>& work) {
  Job job{name, &work};
  // The size is the stack's reservation, as a thread's attributes give it on Linux, not only
  // what is committed at its start.
  const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(
      nullptr, static_cast<unsigned>(stack_bytes), thread_body, &job,
      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace nubrel::platform::threads
