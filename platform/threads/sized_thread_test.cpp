#include "platform/threads/sized_thread.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstddef>
#include <string>
#include <thread>

namespace nubrel::platform::threads {
namespace {

struct SeenFromInside {
  std::thread::id thread;
  std::string name;
  std::size_t stack_bytes = 0;
};

SeenFromInside look_from_inside() {
  SeenFromInside seen;
  seen.thread = std::this_thread::get_id();
#ifdef _WIN32
  // Not in every system's headers, as its setter.
  using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto get_description = reinterpret_cast<GetThreadDescriptionFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR description = nullptr;
  if (get_description && SUCCEEDED(get_description(GetCurrentThread(), &description))) {
    for (const wchar_t* c = description; *c; ++c) seen.name += static_cast<char>(*c);
    LocalFree(description);
  }
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  seen.stack_bytes = high - low;
#else
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  seen.name = name;
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &seen.stack_bytes);
  pthread_attr_destroy(&attributes);
#endif
  return seen;
}

TEST(SizedThread, RunsTheWorkToItsEndOnAThreadOfTheGivenStackAndName) {
  // Larger than either system gives a thread unasked (8 MiB on Linux, 1 MiB on Windows).
  constexpr std::size_t kStack = 24u << 20;
  SeenFromInside seen;
  ASSERT_TRUE(run_on_sized_thread(kStack, "nubrel-sized", [&] { seen = look_from_inside(); }));
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.name, "nubrel-sized");
  EXPECT_GE(seen.stack_bytes, kStack);
}

}  // namespace
}  // namespace nubrel::platform::threads
