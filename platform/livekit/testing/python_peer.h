#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace nubrel::platform::livekit::testing {

// testing/python_peer.py run by the project's Python, its output read line by line.
class PythonPeer {
 public:
  static Result<PythonPeer> start(std::vector<std::string> arguments, const std::string& url,
                                  const std::string& token);
  PythonPeer(PythonPeer&& other) noexcept;
  PythonPeer& operator=(PythonPeer&&) = delete;
  ~PythonPeer();

  // The next JSON line, or nothing once the time is up or the peer closed its output.
  std::optional<nlohmann::json> next_line(std::chrono::milliseconds timeout);
  bool running();

 private:
  PythonPeer(pid_t pid, int output) : pid_(pid), output_(output) {}
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace nubrel::platform::livekit::testing
