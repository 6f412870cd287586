// Mouth-to-ear latency through the whole client path: a tone burst handed to one client's input
// callback until it leaves a second client's output callback, both clients in one room of the
// local livekit-server. In between: the capture queue and task, the room's source, the server,
// the other client's remote-audio pump and mixer. Both callbacks are driven at a device's 10 ms
// pace from threads of their own. `make bench` runs it beside the local livekit-server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "audio-engine/detail/engine_capture.h"
#include "audio-engine/detail/input_callback.h"
#include "audio-engine/detail/output_callback.h"
#include "audio-engine/session/room_connection.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrame = kCaptureFrameSamples;
constexpr int kBurstFrames = 5;
constexpr float kHeardPeak = 0.05f;

// Calls `tick` every 10 ms on an absolute schedule until stopped, as a sound device would.
class DeviceClock {
 public:
  explicit DeviceClock(std::function<void()> tick)
      : thread_([this, tick = std::move(tick)] {
          auto next = Clock::now();
          while (!stopping_) {
            tick();
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~DeviceClock() {
    stopping_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct Client {
  std::shared_ptr<VoiceRoomEngine> voice = std::make_shared<VoiceRoomEngine>();

  Client(lk::Executor executor, std::shared_ptr<lk::RoomClient> rooms) {
    voice->engine = create_audio_engine();
    voice->sessions = std::make_shared<GuardedSessions>();
    voice->rooms = std::move(rooms);
    voice->executor = std::move(executor);
    voice->engine->input_alive = true;
    voice->engine->output_alive = true;
  }
};

// The microphone: silence, and a burst of tone on request; the time the burst's first buffer was
// handed to the input callback.
struct Microphone {
  std::atomic<bool> burst_requested{false};
  std::atomic<Clock::rep> burst_started{0};
  int burst_left = 0;
  lk::testing::ToneGenerator tone{1000, 12000};
  std::vector<std::int16_t> buffer = std::vector<std::int16_t>(kFrame);

  void tick(InputCallbackState& callback) {
    if (burst_left == 0 && burst_requested.exchange(false)) burst_left = kBurstFrames;
    if (burst_left > 0) {
      buffer = tone.next(kFrame);
    } else {
      std::fill(buffer.begin(), buffer.end(), 0);
    }
    if (burst_left == kBurstFrames) burst_started = Clock::now().time_since_epoch().count();
    if (burst_left > 0) --burst_left;
    input_data_callback(callback, platform::sound::InputSamples{platform::sound::SampleFormat::i16, buffer.data(),
                                                                buffer.size()});
  }
};

// The speakers: the last time a buffer left the output callback loud.
struct Speakers {
  std::atomic<Clock::rep> last_heard{0};
  std::vector<float> buffer = std::vector<float>(2 * kFrame);

  void tick(const platform::sound::OutputCallback& callback) {
    callback(platform::sound::OutputSamples{platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
    const bool loud = std::any_of(buffer.begin(), buffer.end(), [](float s) { return std::abs(s) >= kHeardPeak; });
    if (loud) last_heard = Clock::now().time_since_epoch().count();
  }
  Clock::time_point heard() const { return Clock::time_point(Clock::duration(last_heard.load())); }
};

bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One press right after joining holds for the whole run. Bursts before the second client has
// subscribed reach no one, so one goes out each second until the first comes through.
bool first_burst_heard(AudioEngine& mouth, const Uuid& network, Microphone& microphone, const Speakers& speakers) {
  const auto before = speakers.heard();
  mouth.set_ptt_target(TransmitTarget::to(network));
  for (int burst = 0; burst < 20; ++burst) {
    microphone.burst_requested = true;
    if (wait_until([&] { return speakers.heard() != before; }, std::chrono::seconds(1))) return true;
  }
  return false;
}

// From the burst's first buffer at the microphone to its first loud buffer at the speakers. A
// loaded machine may lose a burst now and then: it is counted and another one sent.
std::optional<std::chrono::duration<double>> next_burst_latency(Microphone& microphone, const Speakers& speakers,
                                                                int& lost_bursts) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Quiet first, so that the burst is told from the last one's tail.
    if (!wait_until([&] { return Clock::now() - speakers.heard() > std::chrono::milliseconds(200); },
                    std::chrono::seconds(10))) {
      return std::nullopt;
    }
    const auto before = speakers.heard();
    microphone.burst_requested = true;
    if (wait_until([&] { return speakers.heard() != before; }, std::chrono::seconds(5))) {
      return speakers.heard() - Clock::time_point(Clock::duration(microphone.burst_started.load()));
    }
    ++lost_bursts;
  }
  return std::nullopt;
}

void BM_MouthToEar(benchmark::State& state) {
  auto server = lk::testing::LivekitServer::from_environment();
  if (!server) {
    state.SkipWithError("NUBREL_LIVEKIT_URL is unset: run beside scripts/test-services");
    return;
  }
  boost::asio::thread_pool pool(3);
  auto mouth_rooms = lk::make_livekit_room_client(pool.get_executor());
  auto ear_rooms = lk::make_livekit_room_client(pool.get_executor());
  if (!mouth_rooms.ok() || !ear_rooms.ok()) {
    state.SkipWithError("the FFI library is unavailable");
    return;
  }
  Client mouth(pool.get_executor(), *mouth_rooms);
  Client ear(pool.get_executor(), *ear_rooms);
  const Uuid network{{7}};
  const auto room = lk::testing::unique_room_name("mouth-to-ear");
  auto run = [&](Task<Status> task) { return nubrel::testing::run_on_strand(pool.get_executor(), std::move(task)); };
  if (!run(join_network_room(ear.voice, network, server->url, server->join_token("ear", room), false)).ok() ||
      !run(join_network_room(mouth.voice, network, server->url, server->join_token("mouth", room), true)).ok()) {
    state.SkipWithError("cannot join the room");
    return;
  }

  auto queue = std::make_shared<CaptureQueue>();
  std::shared_ptr<AudioEngine> mouth_engine = mouth.voice->engine;
  CaptureThreads capture = start_engine_capture(mouth_engine, mouth.voice->sessions, queue, pool.get_executor(),
                                                [] { return std::unique_ptr<NoiseSuppressor>(); });
  InputCallbackState input(48000, 1, queue, mouth_engine->dropped_frames, mouth_engine->input_peak);
  const auto output = make_output_callback(ear.voice->engine->mixer(), 2, 48000);
  Microphone microphone;
  Speakers speakers;

  std::vector<double> latencies_ms;
  int lost_bursts = 0;
  {
    DeviceClock mic_clock([&] { microphone.tick(input); });
    DeviceClock speaker_clock([&] { speakers.tick(output); });
    if (!first_burst_heard(*mouth_engine, network, microphone, speakers)) {
      state.SkipWithError("the first press was not heard");
    }
    for (auto _ : state) {
      const auto latency = next_burst_latency(microphone, speakers, lost_bursts);
      if (!latency) {
        state.SkipWithError("bursts are no longer heard");
        break;
      }
      state.SetIterationTime(latency->count());
      latencies_ms.push_back(latency->count() * 1000);
    }
  }
  // How much of the figure waits in the second client's mixer.
  state.counters["ear_buffered_ms"] = ear.voice->engine->collect_mixer_diagnostics().buffered_ms_max;
  mouth_engine->set_ptt_target(TransmitTarget{});
  queue->close();
  capture.pump.join();
  (void)run([](std::shared_ptr<VoiceRoomEngine> a, std::shared_ptr<VoiceRoomEngine> b) -> Task<Status> {
    co_await disconnect_voice(a);
    co_await disconnect_voice(b);
    co_return Status();
  }(mouth.voice, ear.voice));
  mouth_engine.reset();
  mouth.voice->engine.reset();
  capture.gate.join();
  if (!latencies_ms.empty()) {
    std::ranges::sort(latencies_ms);
    const double median = latencies_ms[latencies_ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["lost_bursts"] = lost_bursts;
    std::printf("mouth-to-ear latency: median %.1f ms over %zu bursts\n", median, latencies_ms.size());
  }
}

BENCHMARK(BM_MouthToEar)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::audio_engine::session

BENCHMARK_MAIN();
