#include "platform/process/stale_instances.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <system_error>

namespace nubrel::platform::process {

namespace {

std::filesystem::path executable_of(const std::filesystem::path& process_dir) {
  std::error_code failure;
  auto path = std::filesystem::read_symlink(process_dir / "exe", failure);
  return failure ? std::filesystem::path() : path;
}

// The pid file descriptor pins the process, so a pid reused after the path check is never hit.
bool kill_if_running(const std::filesystem::path& process_dir, pid_t pid,
                     const std::filesystem::path& executable) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  bool killed = executable_of(process_dir) == executable &&
                syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
  close(pidfd);
  return killed;
}

// A copy in another network namespace holds its lock where this process cannot see it, and one
// in another mount, process or user namespace runs in a world of its own: none of them is stale.
bool shares_namespaces(const std::filesystem::path& process_dir) {
  for (const char* kind : {"net", "mnt", "pid", "user", "ipc", "uts"}) {
    std::error_code unreadable;
    auto theirs = std::filesystem::read_symlink(process_dir / "ns" / kind, unreadable);
    if (unreadable) return false;
    auto ours = std::filesystem::read_symlink(std::filesystem::path("/proc/self/ns") / kind, unreadable);
    if (unreadable || theirs != ours) return false;
  }
  return true;
}

}  // namespace

int terminate_stale_instances(const std::filesystem::path& executable, const std::function<bool(int pid)>& holds_lock) {
  if (executable.empty()) return 0;
  const pid_t own = getpid();
  const uid_t user = getuid();
  int killed = 0;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failure)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    auto [end, parse] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (parse != std::errc() || end != name.data() + name.size() || pid == own) continue;
    struct stat info{};
    if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != user) continue;
    if (executable_of(entry.path()) != executable) continue;
    if (!shares_namespaces(entry.path()) || holds_lock(pid)) continue;
    if (kill_if_running(entry.path(), pid, executable)) ++killed;
  }
  return killed;
}

}  // namespace nubrel::platform::process
