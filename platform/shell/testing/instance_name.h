// An instance name of this test process's own, so that test programs running at once never meet.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <string>

namespace nubrel::platform::shell::testing {

inline std::string test_instance_name() {
#ifdef _WIN32
  const auto process = _getpid();
#else
  const auto process = getpid();
#endif
  return "com.nubrel.app.instance-test." + std::to_string(process);
}

}  // namespace nubrel::platform::shell::testing
