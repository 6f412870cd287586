// A broadcast that follows a script instead of joining a room: it keeps each request it was
// given and either holds the air until its stop, ends as a media that played out, or fails
// with a code. Held broadcasts write a position each few milliseconds, as a real one would,
// and with `progress` also emit "radio-progress".
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/timeout.h"
#include "base/page_names.h"
#include "radio/radio_broadcast.h"

namespace nubrel::radio::testing {

class ScriptedBroadcast final : public RadioBroadcast {
 public:
  enum class Act { hold, end, fail };
  struct Step {
    Act act = Act::hold;
    std::string_view code;  // for `fail`
  };

  // Later runs take the next step; once the script is used up, every run holds.
  void script(std::vector<Step> steps) {
    std::lock_guard lock(mutex_);
    steps_.assign(steps.begin(), steps.end());
  }

  explicit ScriptedBroadcast(bool progress = false) : progress_(progress) {}

  boost::asio::awaitable<Status> run(RadioBroadcastRequest& request) override {
    Live live(live_);
    Step step;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (!steps_.empty()) {
        step = steps_.front();
        steps_.pop_front();
      }
    }
    changed_.notify_all();
    if (step.act == Act::fail) co_return error(step.code);
    if (step.act == Act::end) co_return Status{};
    std::int64_t position = std::max<std::int64_t>(request.start_ms, 0);
    while (!request.stop.stop_requested()) {
      position += 100;
      request.on_air.record_position(position);
      if (progress_) request.on_air.emit(page_event::radio_progress, std::to_string(position));
      co_await sleep_for(std::chrono::milliseconds(5));
    }
    request.stopped = true;
    co_return Status{};
  }

  std::vector<RadioBroadcastRequest> requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
  }

  // Broadcasts begun and not yet returned or unwound.
  int live_runs() const { return live_.load(); }

  // Waits, within a generous bound, until `count` broadcasts have begun.
  bool wait_for_runs(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= count; });
  }

 private:
  struct Live {
    explicit Live(std::atomic<int>& count) : count_(count) { ++count_; }
    ~Live() { --count_; }
    std::atomic<int>& count_;
  };

  const bool progress_;
  std::atomic<int> live_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Step> steps_;
  std::vector<RadioBroadcastRequest> requests_;
};

}  // namespace nubrel::radio::testing
