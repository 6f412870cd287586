// Mouth-to-ear latency through the whole client path: a tone burst handed to one client's input
// callback until it leaves a second client's output callback, both clients in one room of the
// local livekit-server. In between: the capture queue and task, the room's source, the server,
// the other client's remote-audio pump and mixer. Both callbacks are driven at a device's 10 ms
// pace from threads of their own. `make bench` runs it beside the local livekit-server.
//
// Each burst is also timed in parts: capture to publication (input callback to the first loud
// frame handed to the room's source), LiveKit transit (to the first loud samples the other
// client's pump pushes into its mixer) and the receiving mixer's queue (to the first loud buffer
// of the output callback). The output device itself is the sound round-trip benchmark's figure.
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

bool loud(std::span<const std::int16_t> samples) {
  return std::any_of(samples.begin(), samples.end(),
                     [](std::int16_t s) { return std::abs(s) >= kHeardPeak * 32768; });
}

// The first loud moment after each arming, wherever it is stamped.
struct Stamp {
  std::atomic<bool> armed{false};
  std::atomic<Clock::rep> at{0};

  void arm() {
    at = 0;
    armed = true;
  }
  void mark_if(bool heard) {
    if (heard && armed.exchange(false)) at = Clock::now().time_since_epoch().count();
  }
  std::optional<Clock::time_point> time() const {
    const auto value = at.load();
    return value == 0 ? std::nullopt : std::optional(Clock::time_point(Clock::duration(value)));
  }
};

// The room's source of the talking client: stamps the first loud frame handed to it.
class StampingSource final : public lk::AudioSource {
 public:
  StampingSource(std::shared_ptr<lk::AudioSource> inner, Stamp& stamp)
      : inner_(std::move(inner)), stamp_(stamp) {}
  lk::Task<Status> capture_frame(lk::AudioFrame frame) override {
    stamp_.mark_if(loud(frame.samples));
    co_return co_await inner_->capture_frame(std::move(frame));
  }

 private:
  std::shared_ptr<lk::AudioSource> inner_;
  Stamp& stamp_;
};

struct BurstParts {
  Stamp published;
  Stamp pushed;
  std::vector<double> capture_ms, transit_ms, mixer_ms;

  void arm() {
    published.arm();
    pushed.arm();
  }
  void record(Clock::time_point spoken, Clock::time_point heard) {
    const auto at_source = published.time();
    const auto in_mixer = pushed.time();
    if (!at_source || !in_mixer) return;
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    capture_ms.push_back(ms(*at_source - spoken));
    transit_ms.push_back(ms(*in_mixer - *at_source));
    mixer_ms.push_back(ms(heard - *in_mixer));
  }
};

double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  return values[values.size() / 2];
}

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
std::optional<std::chrono::duration<double>> next_burst_latency(Microphone& microphone,
                                                                const Speakers& speakers,
                                                                BurstParts& parts,
                                                                int& lost_bursts) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Quiet first, so that the burst is told from the last one's tail.
    if (!wait_until([&] { return Clock::now() - speakers.heard() > std::chrono::milliseconds(200); },
                    std::chrono::seconds(10))) {
      return std::nullopt;
    }
    const auto before = speakers.heard();
    parts.arm();
    microphone.burst_requested = true;
    if (wait_until([&] { return speakers.heard() != before; }, std::chrono::seconds(5))) {
      const auto spoken = Clock::time_point(Clock::duration(microphone.burst_started.load()));
      parts.record(spoken, speakers.heard());
      return speakers.heard() - spoken;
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

  BurstParts parts;
  {
    std::lock_guard lock(mouth.voice->sessions->lock);
    auto& microphone = mouth.voice->sessions->sessions.at(network).microphone;
    microphone.source = std::make_shared<StampingSource>(microphone.source, parts.published);
  }
  {
    std::lock_guard lock(ear.voice->engine->mixer()->lock);
    ear.voice->engine->mixer()->mixer.on_push(
        [&parts](std::span<const std::int16_t> samples) { parts.pushed.mark_if(loud(samples)); });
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
      const auto latency = next_burst_latency(microphone, speakers, parts, lost_bursts);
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
    state.counters["capture_to_publication_ms"] = median_of(parts.capture_ms);
    state.counters["livekit_transit_ms"] = median_of(parts.transit_ms);
    state.counters["receiving_mixer_ms"] = median_of(parts.mixer_ms);
    std::printf(
        "mouth-to-ear latency: median %.1f ms over %zu bursts (capture to publication %.1f,"
        " LiveKit transit %.1f, receiving mixer %.1f)\n",
        median, latencies_ms.size(), state.counters["capture_to_publication_ms"].value,
        state.counters["livekit_transit_ms"].value, state.counters["receiving_mixer_ms"].value);
  }
}

BENCHMARK(BM_MouthToEar)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::audio_engine::session

BENCHMARK_MAIN();
