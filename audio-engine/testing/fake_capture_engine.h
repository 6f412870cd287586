// An engine for capture tests: plain fields for the controls, voice sessions whose sources and
// tracks record what they are given.
#pragma once

#include <map>
#include <vector>

#include "audio-engine/detail/capture_engine.h"
#include "base/uuid.h"

namespace nubrel::audio_engine::testing {

class RecordingSource final : public MicrophoneSource {
 public:
  void capture_frame(std::span<const std::int16_t, kCaptureFrameSamples> frame) override {
    frames.emplace_back();
    std::copy(frame.begin(), frame.end(), frames.back().begin());
  }
  std::vector<CaptureFrame> frames;
};

class RecordingTrack final : public MicrophoneTrack {
 public:
  void set_muted(bool value) override { muted = value; }
  bool muted = true;
};

struct FakeSession {
  bool connected = true;
  std::shared_ptr<RecordingSource> source = std::make_shared<RecordingSource>();
  std::shared_ptr<RecordingTrack> track = std::make_shared<RecordingTrack>();
};

class FakeCaptureEngine final : public CaptureEngine {
 public:
  settings::Dsp capture_settings() override { return settings; }
  TransmitTarget voice_activation_network() override { return voice_activation; }
  TransmitTarget ptt_target() override { return ptt; }
  bool microphone_muted() override { return muted; }
  bool microphone_monitor() override { return monitor; }
  void feed_microphone_monitor(std::span<const std::int16_t> frame) override {
    monitored.emplace_back(frame.begin(), frame.end());
  }
  void set_capture_level(bool valid, float dbfs) override {
    level_valid = valid;
    level_db = dbfs;
  }
  TransmitTarget current_transmit_state() override { return current; }
  void publish_transmit_state(const TransmitTarget& target) override {
    const TransmitTarget effective = muted ? TransmitTarget::none() : target;
    published.push_back(effective);
    current = effective;
  }
  bool microphone_ready(const Uuid& network) override {
    const auto it = sessions.find(network);
    return it != sessions.end() && it->second.track && it->second.connected;
  }
  std::shared_ptr<MicrophoneSource> microphone_source(const Uuid& network) override {
    const auto it = sessions.find(network);
    return it == sessions.end() ? nullptr : it->second.source;
  }
  std::vector<NetworkMicrophoneTrack> microphone_tracks() override {
    std::vector<NetworkMicrophoneTrack> tracks;
    for (const auto& [network, session] : sessions) {
      if (session.track) tracks.push_back({network, session.track});
    }
    return tracks;
  }

  std::vector<CaptureFrame>& sent_to(const Uuid& network) {
    return sessions.at(network).source->frames;
  }

  settings::Dsp settings;
  TransmitTarget voice_activation;
  TransmitTarget ptt;
  bool muted = false;
  bool monitor = false;
  bool level_valid = false;
  float level_db = -100.0f;
  TransmitTarget current;
  std::vector<TransmitTarget> published;
  std::vector<std::vector<std::int16_t>> monitored;
  std::map<Uuid, FakeSession> sessions;
};

}  // namespace nubrel::audio_engine::testing
