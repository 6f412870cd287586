// Where events for the page go: a name ("preferences-updated") and its compact JSON payload.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // May be called from any thread.
  virtual void emit(std::string_view name, std::string_view payload_json) = 0;
};

// Keeps every event, for tests.
class RecordingEventSink final : public EventSink {
 public:
  struct Event {
    std::string name;
    std::string payload;
    friend bool operator==(const Event&, const Event&) = default;
  };

  void emit(std::string_view name, std::string_view payload_json) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(name), std::string(payload_json)});
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<Event> events_named(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> named;
    for (const auto& event : events_) {
      if (event.name == name) named.push_back(event);
    }
    return named;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace nubrel
