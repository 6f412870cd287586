// The device thread: the only owner of the engine's sound streams. A device selection opens both;
// from then on each runs only while something needs it (stream_demand.h), and the one that is
// down is reopened on its own with the last requested names: the other plays on.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "audio-engine/detail/audio_streams.h"
#include "audio-engine/detail/capture_queue.h"
#include "audio-engine/detail/device_requests.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

class AudioEngine;

// How often the thread looks at the streams while one runs or is down; with neither it waits
// for a request or a demand.
inline constexpr std::chrono::seconds kDeviceIdleWait{2};
inline constexpr std::chrono::seconds kRestartInterval{2};
// An output that has played nothing for 2 s and got no push since the last look closes.
inline constexpr std::uint32_t kOutputHoldBlocks = 200;

class DeviceSupervisor {
 public:
  using Clock = std::chrono::steady_clock;

  DeviceSupervisor(std::shared_ptr<AudioEngine> engine, std::shared_ptr<platform::sound::SoundSystem> sound,
                   std::shared_ptr<CaptureQueue> frames, Clock::time_point started);

  // The old streams stop before the new ones open, each on its own; the reply is
  // "audio_device_unavailable" when either fails, and the names are kept for the restarts either
  // way. While both devices work, a name that no device has is refused first and changes nothing.
  void serve(DeviceRequest request);
  // After a wait without requests: while a stream is down, at most one attempt per interval to
  // open it again (reopening the microphone clears the push-to-talk target first); a closed
  // stream whose device has gone is down. Then as `adjust_streams`.
  void check_streams(Clock::time_point now);
  // Opens at once a needed stream that is closed and was working; closes the microphone nobody
  // needs, and the output once it has played nothing for a while and got no push since the last
  // look.
  void adjust_streams(Clock::time_point now);
  // When to look again without a request; nothing while no stream runs and none is down.
  std::optional<Clock::time_point> next_look(Clock::time_point now) const;
  // Both streams are open.
  bool has_streams() const { return streams_.input && streams_.output; }

 private:
  bool has_working_devices() const;
  void mark_vanished_devices();
  void open_input();
  void open_output();
  void close_input();
  void close_output();
  bool output_idle(Clock::time_point now);
  void publish_open() const;

  std::shared_ptr<AudioEngine> engine_;
  std::shared_ptr<platform::sound::SoundSystem> sound_;
  std::shared_ptr<CaptureQueue> frames_;
  AudioStreams streams_;
  std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> requested_;
  Clock::time_point last_restart_;
  std::uint64_t pushes_seen_ = 0;
  Clock::time_point last_push_seen_at_;
};

// The thread's body: runs until every sender of the queue is gone or a stop is asked for, then
// drops the streams. The engine's stream demand wakes it.
void audio_device_supervisor(DeviceRequestReceiver requests, std::shared_ptr<AudioEngine> engine,
                             std::shared_ptr<platform::sound::SoundSystem> sound,
                             std::shared_ptr<CaptureQueue> frames, std::stop_token stop = {});

struct DeviceThread {
  DeviceRequestSender requests;
  std::jthread thread;
};

DeviceThread start_audio_device_thread(std::shared_ptr<AudioEngine> engine,
                                       std::shared_ptr<platform::sound::SoundSystem> sound,
                                       std::shared_ptr<CaptureQueue> frames);

}  // namespace nubrel::audio_engine
