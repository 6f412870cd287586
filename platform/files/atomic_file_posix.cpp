#include "platform/files/detail/atomic_file_steps.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace nubrel::platform::files::detail {

ProcessId own_process_id() { return static_cast<ProcessId>(::getpid()); }

bool is_running(ProcessId process) {
  // No writer here has an id beyond pid_t's range, so the file is none of theirs and stays.
  if (process > static_cast<ProcessId>(std::numeric_limits<pid_t>::max())) return true;
  const auto pid = static_cast<pid_t>(process);
  return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

bool rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool is_link(const std::filesystem::path& path) {
  std::error_code unknown;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, unknown));
}

}  // namespace nubrel::platform::files::detail
