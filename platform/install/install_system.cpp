#include <sys/utsname.h>
#include <unistd.h>

#include "platform/install/detail/install_system.h"
#include "platform/install/install_location.h"

namespace nubrel::platform::install {

namespace detail {

bool folder_writable(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK) == 0;
}

std::optional<std::filesystem::path> system_package_prefix() {
  return std::filesystem::path("/usr");
}

}  // namespace detail

std::string processor_architecture() {
  struct utsname names {};
  if (::uname(&names) != 0) return "unknown";
  return names.machine;
}

}  // namespace nubrel::platform::install
