// Mouth-to-ear latency through the whole client path over the local livekit-server: from the
// input callback of one client taking a tone burst to the output callback of a second client in
// the same room playing it. Both clients run the real capture path, room connection, remote-audio
// pump and mixer; only the sound devices are replaced by threads calling the callbacks every
// 10 ms. `make bench` runs it beside the local livekit-server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "audio-engine/engine_capture.h"
#include "audio-engine/input_callback.h"
#include "audio-engine/output_callback.h"
#include "audio-engine/session/room_connection.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::audio_engine::session {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace lk = platform::livekit;

constexpr float kBurstAmplitude = 0.4f;
constexpr float kHeardPeak = 0.1f;
const Uuid kNetwork{{0xbe, 0x4c}};

std::shared_ptr<VoiceRoomEngine> make_client(const lk::Executor& executor) {
  auto rooms = lk::make_livekit_room_client(executor);
  if (!rooms.ok()) return nullptr;
  auto voice = std::make_shared<VoiceRoomEngine>();
  voice->engine = create_audio_engine();
  voice->sessions = std::make_shared<GuardedSessions>();
  voice->rooms = *rooms;
  voice->executor = executor;
  return voice;
}

// Stands in for the input device: silence, and 50 ms bursts of a 1 kHz tone on request.
class Mouth {
 public:
  Mouth(std::shared_ptr<CaptureQueue> queue, AudioEngine& engine)
      : state_(48000, 1, std::move(queue), engine.dropped_frames, engine.input_peak),
        thread_([this] { run(); }) {}
  ~Mouth() {
    stopping_ = true;
    thread_.join();
  }
  void request_burst() { requested_ = true; }
  Clock::time_point burst_started() const { return Clock::time_point(Clock::duration(started_.load())); }

 private:
  void run() {
    std::vector<float> buffer(480);
    std::uint64_t position = 0;
    int burst_left = 0;
    auto next = Clock::now();
    while (!stopping_) {
      if (burst_left == 0 && requested_.exchange(false)) burst_left = 5;
      for (std::size_t i = 0; i < buffer.size(); ++i, ++position) {
        buffer[i] = burst_left > 0 ? kBurstAmplitude * std::sin(2 * M_PI * 1000.0 * position / 48000.0) : 0.0f;
      }
      if (burst_left == 5) started_ = Clock::now().time_since_epoch().count();
      if (burst_left > 0) --burst_left;
      input_data_callback(state_, platform::sound::InputSamples{platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
      next += 10ms;
      std::this_thread::sleep_until(next);
    }
  }

  InputCallbackState state_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> requested_{false};
  std::atomic<Clock::rep> started_{0};
  std::thread thread_;
};

// Stands in for the output device: one 10 ms stereo buffer every 10 ms; the time the first loud
// buffer came out after `since`, if it came before `deadline`.
std::optional<Clock::time_point> hear_burst(OutputRenderer& ear, Clock::time_point deadline, Clock::duration quiet_for) {
  std::vector<float> buffer(960);
  auto quiet_since = Clock::now();
  auto next = Clock::now();
  bool listening = quiet_for == Clock::duration::zero();
  while (Clock::now() < deadline) {
    ear.render(platform::sound::OutputSamples{platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
    const float loudest = std::ranges::max(buffer, {}, [](float s) { return std::abs(s); });
    const bool loud = std::abs(loudest) >= kHeardPeak;
    if (listening && loud) return Clock::now();
    if (!listening) {
      if (loud) quiet_since = Clock::now();
      if (Clock::now() - quiet_since >= quiet_for) return Clock::now();
    }
    next += 10ms;
    std::this_thread::sleep_until(next);
  }
  return std::nullopt;
}

void BM_MouthToEarLatency(benchmark::State& state) {
  auto server = lk::testing::LivekitServer::from_environment();
  if (!server) {
    state.SkipWithError("NUBREL_LIVEKIT_URL is unset: run beside scripts/test-services");
    return;
  }
  boost::asio::thread_pool pool(3);
  auto speaker = make_client(pool.get_executor());
  auto listener = make_client(pool.get_executor());
  if (!speaker || !listener) {
    state.SkipWithError("the FFI library is unavailable");
    return;
  }
  const std::string room = lk::testing::unique_room_name("mouth-to-ear");
  auto run = [&](auto task) { return nubrel::testing::run_on_strand(pool.get_executor(), std::move(task)); };
  if (!run(join_network_room(listener, kNetwork, server->url, server->join_token("listener", room), false)).ok() ||
      !run(join_network_room(speaker, kNetwork, server->url, server->join_token("speaker", room), true)).ok()) {
    state.SkipWithError("cannot join the room");
    return;
  }
  auto queue = std::make_shared<CaptureQueue>();
  auto capture = start_engine_capture(speaker->engine, speaker->sessions, queue, pool.get_executor(),
                                      [] { return std::unique_ptr<NoiseSuppressor>(); });
  {
    Mouth mouth(queue, *speaker->engine);
    OutputRenderer ear(listener->engine->mixer(), 2, 48000);
    speaker->engine->set_ptt_target(TransmitTarget::to(kNetwork));

    std::vector<double> latencies_ms;
    for (auto _ : state) {
      if (!hear_burst(ear, Clock::now() + 10s, 150ms)) {
        state.SkipWithError("the room never went quiet");
        break;
      }
      mouth.request_burst();
      auto heard = hear_burst(ear, Clock::now() + 5s, Clock::duration::zero());
      if (!heard) {
        state.SkipWithError("a burst did not arrive");
        break;
      }
      const std::chrono::duration<double> latency = *heard - mouth.burst_started();
      state.SetIterationTime(latency.count());
      latencies_ms.push_back(latency.count() * 1000);
    }
    if (!latencies_ms.empty()) {
      std::ranges::sort(latencies_ms);
      const double median = latencies_ms[latencies_ms.size() / 2];
      state.counters["median_ms"] = median;
      std::printf("mouth-to-ear latency through the client: median %.1f ms over %zu bursts\n", median,
                  latencies_ms.size());
    }
  }
  queue->close();
  capture.pump.join();
  struct Done {
    static lk::Task<bool> leave(std::shared_ptr<VoiceRoomEngine> voice) {
      co_await disconnect_voice(std::move(voice));
      co_return true;
    }
  };
  (void)run(Done::leave(speaker));
  (void)run(Done::leave(listener));
  speaker->engine.reset();
  speaker.reset();
  capture.gate.join();
}

BENCHMARK(BM_MouthToEarLatency)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::audio_engine::session

BENCHMARK_MAIN();
