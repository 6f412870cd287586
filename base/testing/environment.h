// Setting and clearing this process's environment variables in tests, alike on every system.
#pragma once

#include <cstdlib>
#include <string>

namespace nubrel::testing {

inline void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// Windows has no empty variables: setting one to "" removes it.
inline void unset_environment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

}  // namespace nubrel::testing
