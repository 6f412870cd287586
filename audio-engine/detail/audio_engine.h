// The engine's shared state: transmit targets, mixing controls, capture settings and the atomics
// the device thread and the sound callbacks share.
//
// Real-time contract. The sound layer's data callbacks (input and output) and everything they
// call run on the layer's real-time threads and therefore:
//   - never allocate or free memory (buffers are sized when a stream is built);
//   - never wait on a lock another thread can hold: the output callback only tries the mixer
//     lock and plays silence when it is busy; the input callback takes no lock at all;
//   - never do I/O and never log;
//   - meet the other threads only through atomics, that one try-lock and bounded queues whose
//     sends never wait (a full queue drops and counts).
// Everything else (control operations, producers) holds an engine lock only for a few field
// copies or one mixer operation. Lock order: voice-activation network, push-to-talk target,
// mixer, published transmit state.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio-engine/detail/output_callback.h"
#include "audio-engine/detail/stream_demand.h"
#include "audio-engine/detail/transmit_target.h"
#include "audio-engine/engine.h"
#include "base/result.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"

namespace nubrel::audio_engine {

struct CaptureLevel {
  bool active = false;
  float dbfs = -100.0f;
};

class AudioEngine {
 public:
  // Transmit state: only changes are announced; the mixer's transmitting flag follows every call.
  void publish_transmit_state(TransmitTarget requested);
  void set_ptt_target(TransmitTarget target);
  void set_voice_activation_network(TransmitTarget network);
  TransmitTarget current_transmit_state() const;
  TransmitTarget ptt_target() const;
  TransmitTarget voice_activation_network() const;
  void set_microphone_muted(bool muted);
  bool microphone_muted() const { return microphone_muted_; }

  BroadcastReceiver<TransmitState> subscribe_transmit_state() { return transmit_state_.subscribe(); }
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() { return voice_state_.subscribe(); }
  void send_voice_state(settings::VoiceState update) { voice_state_.send(std::move(update)); }

  // Mixing controls: each holds the mixer lock for one mixer operation.
  void apply_bus_settings(const Uuid& bus, const settings::BusSettings& settings);
  void apply_participant_volume(const std::string& identity, float gain);
  void apply_participant_volumes(const std::map<std::string, float>& volumes);
  void set_tx_attenuation(bool enabled, float db);
  void set_deafen(bool deafen);
  void play_network_change_cue();
  settings::MixerDiagnostics collect_mixer_diagnostics();

  void apply_dsp(const settings::Dsp& dsp);
  settings::Dsp capture_settings() const;

  // Fails with "audio_device_unavailable" when switching on while a stream is down.
  Status set_microphone_monitor(bool enabled);
  bool microphone_monitor() const { return microphone_monitor_; }

  CaptureLevel capture_level() const;
  std::uint64_t dropped_capture_frames() const { return dropped_frames.load(std::memory_order_relaxed); }

  // What keeps the streams open; voice activation and the microphone test set theirs here.
  StreamDemand& stream_demand() const { return *stream_demand_; }

  // Shared with the device thread and the sound layer's callbacks.
  const std::shared_ptr<GuardedMixer>& mixer() const { return mixer_; }
  std::atomic<std::uint32_t> input_peak{0};
  // The device serves: its stream runs, or it was closed for want of use after it last worked.
  std::atomic<bool> input_alive{false};
  std::atomic<bool> output_alive{false};
  std::atomic<std::uint64_t> dropped_frames{0};
  std::atomic<float> capture_level_db{-100.0f};
  std::atomic<bool> capture_level_valid{false};
  std::atomic<std::uint32_t> quality_level{1};

 private:
  friend std::shared_ptr<AudioEngine> create_audio_engine();
  AudioEngine() = default;

  std::shared_ptr<StreamDemand> stream_demand_ = std::make_shared<StreamDemand>();
  std::shared_ptr<GuardedMixer> mixer_ = std::make_shared<GuardedMixer>();
  mutable std::mutex capture_settings_lock_;
  settings::Dsp capture_settings_;
  BroadcastSender<settings::VoiceState> voice_state_{kBroadcastCapacity};
  BroadcastSender<TransmitState> transmit_state_{kBroadcastCapacity};
  mutable std::mutex current_transmit_lock_;
  TransmitTarget current_transmit_;
  mutable std::mutex ptt_target_lock_;
  TransmitTarget ptt_target_;
  mutable std::mutex voice_activation_lock_;
  TransmitTarget voice_activation_network_;
  std::atomic<bool> microphone_muted_{false};
  std::atomic<bool> microphone_monitor_{false};
};

// The engine lives for the whole process; every holder shares it.
std::shared_ptr<AudioEngine> create_audio_engine();

}  // namespace nubrel::audio_engine
