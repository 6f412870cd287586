// One running instance per user. A socket in the abstract namespace, named after the user id, is
// both the instance lock and the way a second start hands its arguments over: unlike a lock file
// or a session-bus name it follows no environment variable, and it vanishes with its process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::shell {

struct SecondStart {
  std::vector<std::string> args;  // the program path first
  std::string cwd;
};

class SingleInstance {
 public:
  // Claims `name` (at most 107 bytes). Fails with "instance_lock_unavailable" when the socket
  // cannot be made; a name held by a running instance is no failure.
  static Result<std::unique_ptr<SingleInstance>> claim(const std::string& name);

  // Stops and joins the listener.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process holds the name.
  bool first() const { return listening_fd_ >= 0; }

  // Second start only: hands the arguments to the holder and waits for it to take them. Fails
  // with "instance_handover_failed", also when the holder is another user's process.
  Status hand_over(const std::vector<std::string>& args, const std::string& cwd) const;

  // First start only: from now on each hand-over from a process of this user reaches `deliver`,
  // on the listener's own thread.
  void listen(std::function<void(SecondStart)> deliver);

 private:
  SingleInstance(std::string name, int listening_fd) : name_(std::move(name)), listening_fd_(listening_fd) {}

  std::string name_;
  int listening_fd_;
  std::jthread listener_;
};

}  // namespace nubrel::platform::shell
