#include "audio-engine/detail/device_requests.h"

#include "audio-engine/detail/audio_engine.h"

namespace nubrel::audio_engine {
namespace {

ErrorCode unavailable() { return error(errc::audio_device_unavailable); }

}  // namespace

struct DeviceReplySlot {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Status> outcome;
};

DeviceReply::~DeviceReply() {
  if (slot_) send(unavailable());
}

void DeviceReply::send(Status outcome) {
  auto slot = std::exchange(slot_, nullptr);
  if (!slot) return;
  {
    std::lock_guard lock(slot->mutex);
    slot->outcome = std::move(outcome);
  }
  slot->answered.notify_all();
}

std::optional<Status> DeviceReplyWait::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(slot_->mutex);
  if (!slot_->answered.wait_for(lock, limit, [&] { return slot_->outcome.has_value(); })) return std::nullopt;
  return slot_->outcome;
}

std::pair<DeviceReply, DeviceReplyWait> make_device_reply() {
  auto slot = std::make_shared<DeviceReplySlot>();
  return {DeviceReply(slot), DeviceReplyWait(slot)};
}

class DeviceRequestQueue {
 public:
  bool push(DeviceRequest request) {
    {
      std::lock_guard lock(mutex_);
      if (receiver_gone_) return false;
      requests_.push_back(std::move(request));
    }
    changed_.notify_one();
    return true;
  }

  DeviceRequestReceiver::Received pop_until(
      std::optional<std::chrono::steady_clock::time_point> deadline, const std::stop_token& stop) {
    using Outcome = DeviceRequestReceiver::Outcome;
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return !requests_.empty() || woken_ || senders_gone_; };
    if (deadline) {
      changed_.wait_until(lock, stop, *deadline, ready);
    } else {
      changed_.wait(lock, stop, ready);
    }
    if (stop.stop_requested()) return {Outcome::closed, std::nullopt};
    if (!requests_.empty()) {
      DeviceRequestReceiver::Received received{Outcome::request, std::move(requests_.front())};
      requests_.pop_front();
      return received;
    }
    if (senders_gone_) return {Outcome::closed, std::nullopt};
    if (std::exchange(woken_, false)) return {Outcome::woken, std::nullopt};
    return {Outcome::timeout, std::nullopt};
  }

  void wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    changed_.notify_one();
  }

  void senders_gone() {
    {
      std::lock_guard lock(mutex_);
      senders_gone_ = true;
    }
    changed_.notify_one();
  }

  // Unserved requests are dropped, which answers them.
  void receiver_gone() {
    std::deque<DeviceRequest> unserved;
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    unserved.swap(requests_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<DeviceRequest> requests_;
  bool senders_gone_ = false;
  bool receiver_gone_ = false;
  bool woken_ = false;
};

// Shared by every copy of a sender; the last copy to go closes the queue.
struct DeviceRequestSender::Link {
  std::shared_ptr<DeviceRequestQueue> queue;
  ~Link() { queue->senders_gone(); }
};

bool DeviceRequestSender::send(DeviceRequest request) const {
  return link_ && link_->queue->push(std::move(request));
}

DeviceRequestReceiver::~DeviceRequestReceiver() {
  if (queue_) queue_->receiver_gone();
}

DeviceRequestReceiver::Received DeviceRequestReceiver::receive_until(
    std::optional<std::chrono::steady_clock::time_point> deadline, const std::stop_token& stop) {
  return queue_->pop_until(deadline, stop);
}

std::function<void()> DeviceRequestReceiver::waker() const {
  return [queue = std::weak_ptr<DeviceRequestQueue>(queue_)] {
    if (auto live = queue.lock()) live->wake();
  };
}

std::pair<DeviceRequestSender, DeviceRequestReceiver> make_device_request_queue() {
  auto queue = std::make_shared<DeviceRequestQueue>();
  DeviceRequestSender sender;
  sender.link_ = std::make_shared<DeviceRequestSender::Link>(queue);
  return {std::move(sender), DeviceRequestReceiver(std::move(queue))};
}

Status select_audio_devices(AudioEngine& engine, const DeviceRequestSender& requests,
                            std::optional<std::string> input, std::optional<std::string> output,
                            std::chrono::milliseconds limit) {
  engine.set_ptt_target(TransmitTarget::none());
  auto [reply, wait] = make_device_reply();
  if (!requests.send({std::move(input), std::move(output), std::move(reply)})) return unavailable();
  auto outcome = wait.wait_for(limit);
  if (!outcome || !outcome->ok()) return unavailable();
  return {};
}

}  // namespace nubrel::audio_engine
