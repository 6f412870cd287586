#include "audio-engine/detail/engine_capture.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <variant>

#include "audio-engine/detail/microphone_lane.h"
#include "audio-engine/detail/mixer.h"
#include "base/contained.h"

namespace nubrel::audio_engine {
namespace {

class RoomMicrophoneSource final : public MicrophoneSource {
 public:
  RoomMicrophoneSource(std::shared_ptr<platform::livekit::AudioSource> source,
                       std::shared_ptr<MicrophoneLane> lane)
      : source_(std::move(source)), lane_(std::move(lane)) {}

  void capture_frame(std::span<const std::int16_t, kCaptureFrameSamples> samples) override {
    platform::livekit::AudioFrame frame{{samples.begin(), samples.end()}, kCaptureSampleRate, 1};
    (void)lane_->send(source_, std::move(frame));
  }

 private:
  std::shared_ptr<platform::livekit::AudioSource> source_;
  std::shared_ptr<MicrophoneLane> lane_;
};

class RoomMicrophoneTrack final : public MicrophoneTrack {
 public:
  explicit RoomMicrophoneTrack(std::shared_ptr<platform::livekit::LocalAudioTrack> track)
      : track_(std::move(track)) {}
  void set_muted(bool muted) override { (void)track_->set_muted(muted); }

 private:
  std::shared_ptr<platform::livekit::LocalAudioTrack> track_;
};

// The engine as the capture side sees it. Used only while the caller holds the engine.
class EngineCaptureView final : public CaptureEngine {
 public:
  EngineCaptureView(AudioEngine& engine, std::shared_ptr<GuardedSessions> sessions,
                    platform::livekit::Executor executor)
      : engine_(engine),
        sessions_(std::move(sessions)),
        lane_(std::make_shared<MicrophoneLane>(executor)) {}

  settings::Dsp capture_settings() override { return engine_.capture_settings(); }
  TransmitTarget voice_activation_network() override { return engine_.voice_activation_network(); }
  TransmitTarget ptt_target() override { return engine_.ptt_target(); }
  bool microphone_muted() override { return engine_.microphone_muted(); }
  bool microphone_monitor() override { return engine_.microphone_monitor(); }

  void feed_microphone_monitor(std::span<const std::int16_t> frame) override {
    GuardedMixer& mixer = *engine_.mixer();
    std::lock_guard lock(mixer.lock);
    mixer.mixer.push_source_samples(MICROPHONE_MONITOR_BUS, "microphone-monitor", std::nullopt,
                                    frame);
  }

  void set_capture_level(bool valid, float dbfs) override {
    engine_.capture_level_db.store(dbfs, std::memory_order_relaxed);
    engine_.capture_level_valid.store(valid, std::memory_order_relaxed);
  }

  TransmitTarget current_transmit_state() override { return engine_.current_transmit_state(); }
  void publish_transmit_state(const TransmitTarget& target) override {
    engine_.publish_transmit_state(target);
  }

  bool microphone_ready(const Uuid& network) override {
    std::lock_guard lock(sessions_->lock);
    const auto it = sessions_->sessions.find(network);
    return it != sessions_->sessions.end() && it->second.microphone.track && it->second.room &&
           it->second.room->connection_state() == platform::livekit::ConnectionState::connected;
  }

  std::shared_ptr<MicrophoneSource> microphone_source(const Uuid& network) override {
    std::shared_ptr<platform::livekit::AudioSource> source;
    {
      std::lock_guard lock(sessions_->lock);
      const auto it = sessions_->sessions.find(network);
      if (it != sessions_->sessions.end()) source = it->second.microphone.source;
    }
    if (!source) return nullptr;
    return std::make_shared<RoomMicrophoneSource>(std::move(source), lane_);
  }

  std::vector<NetworkMicrophoneTrack> microphone_tracks() override {
    std::vector<NetworkMicrophoneTrack> tracks;
    std::lock_guard lock(sessions_->lock);
    for (const auto& [network, session] : sessions_->sessions) {
      if (session.microphone.track) {
        tracks.push_back(
            {network, std::make_shared<RoomMicrophoneTrack>(session.microphone.track)});
      }
    }
    return tracks;
  }

 private:
  AudioEngine& engine_;
  std::shared_ptr<GuardedSessions> sessions_;
  std::shared_ptr<MicrophoneLane> lane_;
};

// Ends when the broadcast closes, the engine is gone or the task is cancelled.
boost::asio::awaitable<void> run_microphone_track_gate(std::weak_ptr<CaptureEngine> engine,
                                                       BroadcastReceiver<TransmitState> changes) {
  while (true) {
    const BroadcastItem<TransmitState> item = co_await changes.recv();
    if (std::holds_alternative<BroadcastClosed>(item)) co_return;
    const std::shared_ptr<CaptureEngine> live = engine.lock();
    if (!live) co_return;
    // After a lag the missed changes no longer matter: the state now does.
    const auto* state = std::get_if<TransmitState>(&item);
    apply_microphone_gate(*live, state ? TransmitTarget::of(*state) : live->current_transmit_state());
  }
}

// The gate waits on the broadcast in an event loop of its own; a stop cancels that wait.
void run_gate_thread(std::weak_ptr<CaptureEngine> engine, BroadcastReceiver<TransmitState> changes,
                     const std::stop_token& stop) {
  boost::asio::io_context loop;
  boost::asio::cancellation_signal cancel;
  boost::asio::co_spawn(loop, run_microphone_track_gate(std::move(engine), std::move(changes)),
                        boost::asio::bind_cancellation_slot(cancel.slot(), boost::asio::detached));
  const std::stop_callback on_stop(stop, [&] {
    boost::asio::post(loop, [&] { cancel.emit(boost::asio::cancellation_type::terminal); });
  });
  loop.run();
}

}  // namespace

CaptureThreads start_engine_capture(const std::shared_ptr<AudioEngine>& engine,
                                    std::shared_ptr<GuardedSessions> sessions,
                                    std::shared_ptr<CaptureQueue> queue,
                                    platform::livekit::Executor executor, DenoiserFactory make_denoiser) {
  // The view shares the engine's lifetime: a weak reference to it expires with the engine.
  auto view =
      std::make_shared<EngineCaptureView>(*engine, std::move(sessions), std::move(executor));
  const std::weak_ptr<CaptureEngine> weak(std::shared_ptr<CaptureEngine>(engine, view.get()));
  CaptureThreads threads;
  threads.gate = std::jthread([view, weak, changes = engine->subscribe_transmit_state()](std::stop_token stop) mutable {
    run_contained("microphone gate", [&] { run_gate_thread(weak, std::move(changes), stop); });
  });
  threads.pump = std::jthread([view, weak, queue = std::move(queue),
                               make_denoiser = std::move(make_denoiser)](std::stop_token stop) {
    run_contained("capture pump", [&] { run_capture_pump(weak, *queue, make_denoiser(), stop); });
  });
  return threads;
}

}  // namespace nubrel::audio_engine
