// Requests to the device thread: an unbounded queue with many senders and one receiver that
// closes when the last sender is gone, and a one-slot reply per request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "base/result.h"

namespace nubrel::audio_engine {

class AudioEngine;

// Answers a request once. A reply dropped unanswered (the thread ended first) answers
// "audio_device_unavailable"; an answer nobody waits for any more is discarded.
struct DeviceReplySlot;

class DeviceReply {
 public:
  explicit DeviceReply(std::shared_ptr<DeviceReplySlot> slot) : slot_(std::move(slot)) {}
  DeviceReply(DeviceReply&&) = default;
  DeviceReply& operator=(DeviceReply&&) = default;
  ~DeviceReply();
  void send(Status outcome);

 private:
  std::shared_ptr<DeviceReplySlot> slot_;
};

class DeviceReplyWait {
 public:
  explicit DeviceReplyWait(std::shared_ptr<DeviceReplySlot> slot) : slot_(std::move(slot)) {}
  // Nothing when no answer came within `limit`.
  std::optional<Status> wait_for(std::chrono::milliseconds limit);

 private:
  std::shared_ptr<DeviceReplySlot> slot_;
};

std::pair<DeviceReply, DeviceReplyWait> make_device_reply();

struct DeviceRequest {
  std::optional<std::string> input;   // absent or empty: the default device
  std::optional<std::string> output;  // absent or empty: the default device
  DeviceReply reply;
};

class DeviceRequestQueue;

class DeviceRequestSender {
 public:
  // False when the receiver is gone.
  bool send(DeviceRequest request) const;

 private:
  friend std::pair<DeviceRequestSender, class DeviceRequestReceiver> make_device_request_queue();
  struct Link;
  std::shared_ptr<Link> link_;
};

class DeviceRequestReceiver {
 public:
  enum class Outcome { request, woken, timeout, closed };
  struct Received {
    Outcome outcome;
    std::optional<DeviceRequest> request;
  };

  DeviceRequestReceiver(DeviceRequestReceiver&&) = default;
  ~DeviceRequestReceiver();
  // Queued requests still come out after the last sender has gone; a stop closes at once. Without
  // a deadline only a request, a wake, the senders' end or a stop ends the wait.
  Received receive_until(std::optional<std::chrono::steady_clock::time_point> deadline,
                         const std::stop_token& stop = {});
  // Ends the receiver's current or next wait with `woken`, once however often it was called
  // before. Callable from any thread but a sound callback's, also after the receiver has gone.
  std::function<void()> waker() const;

 private:
  friend std::pair<DeviceRequestSender, DeviceRequestReceiver> make_device_request_queue();
  explicit DeviceRequestReceiver(std::shared_ptr<DeviceRequestQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<DeviceRequestQueue> queue_;
};

std::pair<DeviceRequestSender, DeviceRequestReceiver> make_device_request_queue();

inline constexpr std::chrono::seconds kDeviceReplyLimit{10};

// Clears the push-to-talk target, asks the device thread for these devices and waits for its
// answer. Blocking. Every failure is "audio_device_unavailable": the thread gone, no answer
// within `limit` (the devices it then opens stay in use), or its own failure.
Status select_audio_devices(AudioEngine& engine, const DeviceRequestSender& requests,
                            std::optional<std::string> input, std::optional<std::string> output,
                            std::chrono::milliseconds limit = kDeviceReplyLimit);

}  // namespace nubrel::audio_engine
