// Work that needs a thread of a chosen stack size and name, run to its end before the call
// returns.
#pragma once

#include <cstddef>
#include <functional>

namespace nubrel::platform::threads {

// Runs `work` on a new thread with a stack of `stack_bytes` and the system name `name` (at most
// 15 characters) and joins it; false when no such thread can be made. `work` must not throw.
bool run_on_sized_thread(std::size_t stack_bytes, const char* name,
                         const std::function<void()>& work);

}  // namespace nubrel::platform::threads
