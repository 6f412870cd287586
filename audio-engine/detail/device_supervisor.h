// The device thread: the only owner of the engine's sound streams. It opens them on request and
// reopens on its own, with the last requested names, the one that is down: the other plays on.
#pragma once

#include <chrono>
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

inline constexpr std::chrono::seconds kDeviceIdleWait{2};
inline constexpr std::chrono::seconds kRestartInterval{2};

class DeviceSupervisor {
 public:
  using Clock = std::chrono::steady_clock;

  DeviceSupervisor(std::shared_ptr<AudioEngine> engine, std::shared_ptr<platform::sound::SoundSystem> sound,
                   std::shared_ptr<CaptureQueue> frames, Clock::time_point started);

  // The old streams stop before the new ones open, each on its own; the reply is
  // "audio_device_unavailable" when either fails, and the names are kept for the restarts either
  // way. While both streams work, a name that no device has is refused first and changes nothing.
  void serve(DeviceRequest request);
  // After a wait without requests: while a stream is down, at most one attempt per interval to
  // open it again; reopening the microphone clears the push-to-talk target first.
  void check_streams(Clock::time_point now);
  // Both streams are open.
  bool has_streams() const { return streams_.input && streams_.output; }

 private:
  bool has_working_streams() const;
  void open_input();
  void open_output();

  std::shared_ptr<AudioEngine> engine_;
  std::shared_ptr<platform::sound::SoundSystem> sound_;
  std::shared_ptr<CaptureQueue> frames_;
  AudioStreams streams_;
  std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> requested_;
  Clock::time_point last_restart_;
};

// The thread's body: runs until every sender of the queue is gone or a stop is asked for, then
// drops the streams.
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
