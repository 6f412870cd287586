#include "platform/process/own_process.h"

#include <unistd.h>

#include <system_error>

namespace nubrel::platform::process {

std::filesystem::path own_executable_path() {
  std::error_code failure;
  auto path = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::path() : path;
}

std::string own_user_id() { return std::to_string(::getuid()); }

}  // namespace nubrel::platform::process
