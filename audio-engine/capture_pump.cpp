#include "audio-engine/detail/capture_pump.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio-engine/detail/capture_frame.h"
#include "audio-engine/detail/capture_gain.h"
#include "audio-engine/detail/capture_level.h"

namespace nubrel::audio_engine {

CapturePump::CapturePump(std::unique_ptr<NoiseSuppressor> denoiser)
    : denoiser_(std::move(denoiser)) {}

void CapturePump::reset_detection() {
  detector_.reset();
  pre_roll_.clear();
}

void CapturePump::on_timeout(CaptureEngine* engine) {
  if (engine) {
    engine->set_capture_level(false, kLevelFloorDb);
    engine->publish_transmit_state(TransmitTarget::none());
  }
  reset_detection();
}

// Voice activation needs the probability; the denoised frame is heard only through the monitor or
// a room's microphone. Idle, with neither, the model's cost buys nothing: the frame goes unsent.
bool CapturePump::suppression_needed(CaptureEngine& engine, const settings::Dsp& settings,
                                     bool voice_activation) {
  if (voice_activation) return true;
  if (!settings.noise_suppression) return false;
  return engine.microphone_monitor() || !engine.microphone_tracks().empty();
}

float CapturePump::suppress(const settings::Dsp& settings, CaptureFrame& frame) {
  if (!denoiser_) return 0.0f;
  std::array<float, kCaptureFrameSamples> in;
  std::array<float, kCaptureFrameSamples> out;
  std::copy(frame.begin(), frame.end(), in.begin());
  const float probability = denoiser_->process_frame(in, out);
  if (settings.noise_suppression) {
    std::transform(out.begin(), out.end(), frame.begin(), [](float v) {
      return pcm16_sample(v);
    });
  }
  return probability;
}

TransmitTarget CapturePump::decide(CaptureEngine& engine, const TransmitTarget& ptt,
                                   const TransmitTarget& voice_activation) {
  if (engine.microphone_muted()) return TransmitTarget::none();
  TransmitTarget candidate;
  if (ptt.present) {
    candidate = ptt;
  } else if (voice_activation.present && detector_.active()) {
    candidate = voice_activation;
  }
  if (!candidate.present || !engine.microphone_ready(candidate.network)) {
    return TransmitTarget::none();
  }
  return candidate;
}

void CapturePump::send(CaptureEngine& engine, const TransmitTarget& target, bool va_start,
                       const TransmitTarget& voice_activation, const CaptureFrame& frame) {
  const auto source = target.present ? engine.microphone_source(target.network) : nullptr;
  if (!source) {
    if (voice_activation.present) {
      pre_roll_.push(frame);
    } else {
      pre_roll_.clear();
    }
    return;
  }
  if (va_start) {
    pre_roll_.drain([&](const CaptureFrame& earlier) { source->capture_frame(earlier); });
  } else {
    pre_roll_.clear();
  }
  source->capture_frame(frame);
}

void CapturePump::on_frame(CaptureEngine& engine, CaptureFrame& frame) {
  const TransmitTarget voice_activation = engine.voice_activation_network();
  if (voice_activation != last_va_network_) {
    last_va_network_ = voice_activation;
    reset_detection();
  }

  const float level = capture_level_dbfs(frame);
  engine.set_capture_level(true, level);

  const settings::Dsp settings = engine.capture_settings();
  const float probability =
      suppression_needed(engine, settings, voice_activation.present) ? suppress(settings, frame) : 0.0f;
  process_capture_gain(agc_gain_, settings, frame);

  if (engine.microphone_monitor()) engine.feed_microphone_monitor(frame);

  const TransmitTarget ptt = engine.ptt_target();
  detector_.update(probability, level, settings.voice_activation_threshold_db);
  const TransmitTarget target = decide(engine, ptt, voice_activation);
  const bool va_start = !engine.current_transmit_state().present && target.present && !ptt.present;
  engine.publish_transmit_state(target);

  if (engine.microphone_muted()) return;
  send(engine, target, va_start, voice_activation, frame);
}

void run_capture_pump(const std::weak_ptr<CaptureEngine>& engine, CaptureQueue& queue,
                      std::unique_ptr<NoiseSuppressor> denoiser, const std::stop_token& stop) {
  CapturePump pump(std::move(denoiser));
  const std::stop_callback wake_on_stop(stop, [&queue] { queue.wake(); });
  CaptureFrame frame;
  bool delivering = true;
  while (!stop.stop_requested()) {
    const CaptureQueue::Wait wait =
        delivering ? queue.pop_for(kCaptureReceiveTimeout, frame) : queue.pop(frame);
    if (wait == CaptureQueue::Wait::closed) return;
    const std::shared_ptr<CaptureEngine> live = engine.lock();
    if (wait == CaptureQueue::Wait::timeout) {
      pump.on_timeout(live.get());
      delivering = false;
      continue;
    }
    if (!live) return;
    delivering = true;
    pump.on_frame(*live, frame);
  }
}

void apply_microphone_gate(CaptureEngine& engine, const TransmitTarget& transmitting) {
  for (const NetworkMicrophoneTrack& entry : engine.microphone_tracks()) {
    entry.track->set_muted(!(transmitting.present && transmitting.network == entry.network));
  }
}

}  // namespace nubrel::audio_engine
