// What the capture task and the microphone gate need of the audio engine and its voice sessions.
// Kept narrow so the task can be driven by a fake in tests.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "audio-engine/detail/capture_frame.h"
#include "audio-engine/detail/transmit_target.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"

namespace nubrel::audio_engine {

// A room's native audio source: takes one 48 kHz mono frame without waiting; frames reach the room
// in the order given.
class MicrophoneSource {
 public:
  virtual ~MicrophoneSource() = default;
  virtual void capture_frame(std::span<const std::int16_t, kCaptureFrameSamples> frame) = 0;
};

// A room's local microphone track.
class MicrophoneTrack {
 public:
  virtual ~MicrophoneTrack() = default;
  virtual void set_muted(bool muted) = 0;
};

struct NetworkMicrophoneTrack {
  Uuid network;
  std::shared_ptr<MicrophoneTrack> track;
};

class CaptureEngine {
 public:
  virtual ~CaptureEngine() = default;

  virtual settings::Dsp capture_settings() = 0;
  virtual TransmitTarget voice_activation_network() = 0;
  virtual TransmitTarget ptt_target() = 0;
  virtual bool microphone_muted() = 0;
  virtual bool microphone_monitor() = 0;
  virtual void feed_microphone_monitor(std::span<const std::int16_t> frame) = 0;
  // Not valid while no frame arrives.
  virtual void set_capture_level(bool valid, float dbfs) = 0;
  virtual TransmitTarget current_transmit_state() = 0;
  virtual void publish_transmit_state(const TransmitTarget& target) = 0;

  // The network has a voice session with a microphone track and its room is connected.
  virtual bool microphone_ready(const Uuid& network) = 0;
  // The network's native audio source, or null.
  virtual std::shared_ptr<MicrophoneSource> microphone_source(
      const Uuid& network) = 0;
  // Every voice session's microphone track, collected under the sessions lock.
  virtual std::vector<NetworkMicrophoneTrack> microphone_tracks() = 0;
};

}  // namespace nubrel::audio_engine
