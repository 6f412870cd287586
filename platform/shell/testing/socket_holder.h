// A child process standing for another client: it binds and listens on an abstract socket name,
// optionally as another user or in a network namespace of its own, then either runs a program
// (the socket stays open across the exec) or waits until the holder goes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace nubrel::platform::shell::testing {

struct HolderOptions {
  std::string name;              // the abstract name; empty: none
  std::optional<uid_t> user;     // as this user and its group
  bool own_network = false;      // in a network namespace of its own
  std::filesystem::path program;  // run with the argument "300"; empty: wait
};

class SocketHolder {
 public:
  explicit SocketHolder(const HolderOptions& options) {
    int ready[2];
    int hold[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) become(options, ready[1], hold[0]);
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char answer = '0';
    if (pid_ > 0 && read(ready[0], &answer, 1) == 1) ready_ = answer == '1';
    close(ready[0]);
  }
  ~SocketHolder() {
    if (hold_ >= 0) close(hold_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  SocketHolder(const SocketHolder&) = delete;
  SocketHolder& operator=(const SocketHolder&) = delete;

  // False when the child could not become what it was asked to be.
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

 private:
  // Only calls that are safe after a fork in a process with threads.
  [[noreturn]] static void become(const HolderOptions& options, int ready, int hold) {
    bool done = true;
    if (options.own_network) done = unshare(CLONE_NEWNET) == 0;
    if (done && options.user) {
      done = setgroups(0, nullptr) == 0 && setresgid(*options.user, *options.user, *options.user) == 0 &&
             setresuid(*options.user, *options.user, *options.user) == 0;
    }
    if (done && !options.name.empty()) {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, options.name.data(), options.name.size());
      auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + options.name.size());
      done = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0;
    }
    char answer = done ? '1' : '0';
    if (write(ready, &answer, 1) != 1 || !done) _exit(1);
    if (!options.program.empty()) {
      execl(options.program.c_str(), options.program.c_str(), "300", nullptr);
      _exit(127);
    }
    char ignored;
    while (read(hold, &ignored, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }

  pid_t pid_ = -1;
  int hold_ = -1;
  bool ready_ = false;
};

}  // namespace nubrel::platform::shell::testing
