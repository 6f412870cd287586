// A reply that keeps its one answer, for tests that call the dispatcher directly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/shell/command_call.h"

namespace nubrel::app::testing {

struct Answer {
  bool ok;
  std::string text;
  friend bool operator==(const Answer&, const Answer&) = default;
};

class RecordingReply final : public platform::shell::Reply {
 public:
  std::optional<Answer> answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }
  std::optional<Answer> wait(std::chrono::seconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, limit, [&] { return answer_.has_value(); });
    return answer_;
  }
  int answers() const {
    std::lock_guard lock(mutex_);
    return count_;
  }

 protected:
  void deliver(bool ok, std::string text) override {
    std::lock_guard lock(mutex_);
    answer_ = Answer{ok, std::move(text)};
    ++count_;
    answered_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  std::optional<Answer> answer_;
  int count_ = 0;
};

}  // namespace nubrel::app::testing
