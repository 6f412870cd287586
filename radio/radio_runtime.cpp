#include "radio/radio_runtime.h"

#include <algorithm>

namespace nubrel::radio {

RadioRuntime::RadioRuntime(float volume) : broadcast_volume(std::clamp(volume, 0.0f, kMaxBroadcastVolume)) {}

bool RadioRuntime::is_radio_transport_running() {
  std::lock_guard lock(runner_mutex_);
  return runner_.has_value() && !runner_->ended();
}

void RadioRuntime::stop_radio_transport(std::optional<std::int64_t> position_ms, bool reset) {
  active = false;
  {
    std::lock_guard lock(playback_mutex_);
    ++generation_;
  }
  std::optional<StopSender> sender;
  {
    std::lock_guard lock(stop_mutex_);
    sender.swap(stop_sender_);
  }
  if (sender) sender->request_stop();
  sender.reset();
  std::optional<TaskHandle> runner;
  {
    std::lock_guard lock(runner_mutex_);
    runner.swap(runner_);
  }
  if (runner) runner->cancel();
  std::lock_guard lock(playback_mutex_);
  if (position_ms) playback_.position_ms = std::max<std::int64_t>(*position_ms, 0);
  if (reset) playback_ = RadioPlayback{};
}

boost::asio::awaitable<void> RadioRuntime::reset_radio_transport() {
  auto transport = co_await transport_lock.lock();
  stop_radio_transport(std::nullopt, true);
}

std::optional<Uuid> RadioRuntime::current_broadcast_media() {
  std::lock_guard lock(playback_mutex_);
  return playback_.media_id;
}

std::optional<std::int64_t> RadioRuntime::radio_revision() {
  std::lock_guard lock(playback_mutex_);
  return playback_.revision;
}

void RadioRuntime::set_radio_revision(std::optional<std::int64_t> revision) {
  std::lock_guard lock(playback_mutex_);
  playback_.revision = revision;
}

RadioPlayback RadioRuntime::playback() {
  std::lock_guard lock(playback_mutex_);
  return playback_;
}

void RadioRuntime::set_paused_playback(const Uuid& media_id, std::optional<std::int64_t> revision,
                                       std::int64_t position_ms) {
  std::lock_guard lock(playback_mutex_);
  playback_ = RadioPlayback{revision, std::max<std::int64_t>(position_ms, 0), media_id};
}

std::uint64_t RadioRuntime::record_transport(const Uuid& media_id, std::int64_t revision, std::int64_t position_ms) {
  std::uint64_t generation;
  {
    std::lock_guard lock(playback_mutex_);
    playback_ = RadioPlayback{revision, std::max<std::int64_t>(position_ms, 0), media_id};
    generation = ++generation_;
  }
  active = true;
  return generation;
}

void RadioRuntime::put_stop_sender(StopSender sender) {
  std::optional<StopSender> replaced;
  {
    std::lock_guard lock(stop_mutex_);
    replaced.swap(stop_sender_);
    stop_sender_.emplace(std::move(sender));
  }
}

void RadioRuntime::put_runner(TaskHandle runner) {
  std::lock_guard lock(runner_mutex_);
  runner_.emplace(std::move(runner));
}

void RadioRuntime::record_position(std::uint64_t generation, std::int64_t position_ms) {
  std::lock_guard lock(playback_mutex_);
  if (generation == generation_) playback_.position_ms = std::max<std::int64_t>(position_ms, 0);
}

void RadioRuntime::while_current(std::uint64_t generation, const std::function<void()>& section) {
  std::lock_guard lock(playback_mutex_);
  if (generation == generation_) section();
}

void RadioRuntime::end_transport(std::uint64_t generation, std::int64_t revision) {
  std::lock_guard lock(playback_mutex_);
  if (generation == generation_ && playback_.revision == revision) active = false;
}

}  // namespace nubrel::radio
