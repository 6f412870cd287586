// The process's one record of its radio transport: the playback runner that may be on air, its
// stop sender, the playback record, the two live gains of the broadcast and whether this client
// should be on air.
//
// Locks, always in this order: `control_lock` (one station refresh or control command at a
// time, held across service requests), then `transport_lock` (one start or stop at a time), then
// at most one of the short locks inside (runner slot, stop sender, playback record), which are
// held for a few reads or writes and never across a wait. The live values are plain atomics.
//
// Every start and every stop makes a new generation. A transport's broadcast and runner write
// positions and emit events only while their generation is the current one, so a transport that
// was stopped or replaced, but has not yet reached its next suspension, changes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "base/async_lock.h"
#include "base/task_handle.h"
#include "base/uuid.h"
#include "radio/stop_signal.h"
#include "settings/preference_services.h"

namespace nubrel::radio {

inline constexpr float kMaxBroadcastVolume = 2.0f;

struct RadioPlayback {
  std::optional<std::int64_t> revision;  // the station revision of the transport, or of the pause
  std::int64_t position_ms = 0;          // never negative
  std::optional<Uuid> media_id;
  friend bool operator==(const RadioPlayback&, const RadioPlayback&) = default;
};

class RadioRuntime final : public settings::RadioBroadcastGain {
 public:
  // The volume is clamped to 0..2.
  explicit RadioRuntime(float broadcast_volume);
  RadioRuntime(const RadioRuntime&) = delete;
  RadioRuntime& operator=(const RadioRuntime&) = delete;

  // A saved record's broadcast volume reaches a running broadcast from its next frame.
  void set_broadcast_gain(float gain) override { broadcast_volume = gain; }

  AsyncLock control_lock;
  AsyncLock transport_lock;
  std::atomic<float> broadcast_volume;
  std::atomic<float> media_gain_db{0};
  // From a start's record of its media until a stop, or an end other than a room failure.
  std::atomic<bool> active{false};

  // A runner is in the slot and its task has not ended.
  bool is_radio_transport_running();

  // With `transport_lock` held: clears `active`, requests the stop, cancels the runner, then
  // keeps `position_ms` (0 when negative) and, with `reset`, clears the whole record.
  void stop_radio_transport(std::optional<std::int64_t> position_ms, bool reset);
  // Takes `transport_lock` for a stop with reset.
  boost::asio::awaitable<void> reset_radio_transport();

  std::optional<Uuid> current_broadcast_media();
  std::optional<std::int64_t> radio_revision();
  void set_radio_revision(std::optional<std::int64_t> revision);
  RadioPlayback playback();
  // The paused branches' record after their stop.
  void set_paused_playback(const Uuid& media_id, std::optional<std::int64_t> revision, std::int64_t position_ms);

  // The transport start's steps, with `transport_lock` held. The record answers the new
  // transport's generation and sets `active`.
  std::uint64_t record_transport(const Uuid& media_id, std::int64_t revision, std::int64_t position_ms);
  void put_stop_sender(StopSender sender);
  void put_runner(TaskHandle runner);

  // Of one transport's generation: each does nothing once another has begun.
  void record_position(std::uint64_t generation, std::int64_t position_ms);
  // Runs `section` under the playback lock while the generation is current.
  void while_current(std::uint64_t generation, const std::function<void()>& section);
  // The runner's end: clears `active` when the record still holds its revision.
  void end_transport(std::uint64_t generation, std::int64_t revision);

 private:
  std::mutex runner_mutex_;
  std::optional<TaskHandle> runner_;
  std::mutex stop_mutex_;
  std::optional<StopSender> stop_sender_;
  std::mutex playback_mutex_;
  RadioPlayback playback_;
  std::uint64_t generation_ = 0;
};

}  // namespace nubrel::radio
