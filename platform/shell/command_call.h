// One call of the page: what the command dispatcher needs of the bridge.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace nubrel::platform::shell {

// Answers one call exactly once, from any thread; later answers are dropped.
class Reply {
 public:
  virtual ~Reply() = default;
  void resolve(std::string result_json) { answer(true, std::move(result_json)); }
  void reject(std::string error_text) { answer(false, std::move(error_text)); }

 protected:
  virtual void deliver(bool ok, std::string text) = 0;

 private:
  void answer(bool ok, std::string text) {
    if (!answered_.exchange(true)) deliver(ok, std::move(text));
  }
  std::atomic<bool> answered_{false};
};

struct CommandCall {
  std::string name;
  std::optional<std::string> args_json;  // none when the page sent a raw byte payload
  std::string window_label;
  std::shared_ptr<Reply> reply;
};

}  // namespace nubrel::platform::shell
