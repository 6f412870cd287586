// Key press to the first frame handed to the room: from a bound key's press reaching push-to-talk
// until the capture task hands the next microphone frame to the network's source in a room of the
// local livekit-server. Two ways in: the event pump's call of handle_input_event, and a press raw
// input missed, which the poll thread makes up. The microphone is driven at a device's 10 ms pace,
// so each figure holds up to one frame of waiting for the next buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <stop_token>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "app/ptt/input_events.h"
#include "app/ptt/input_poll.h"
#include "app/testing/native_fixture.h"
#include "audio-engine/detail/engine_capture.h"
#include "audio-engine/detail/input_callback.h"
#include "audio-engine/session/room_connection.h"
#include "audio-engine/testing/engine_roles.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::app::ptt {
namespace {

namespace lk = platform::livekit;
namespace session = audio_engine::session;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kKeyboard[] = "keyboard";
constexpr std::uint16_t kKey = 0x56;  // V

// The room's source, noting when the capture task hands it a frame.
class StampingSource final : public lk::AudioSource {
 public:
  explicit StampingSource(std::shared_ptr<lk::AudioSource> inner) : inner_(std::move(inner)) {}

  lk::Task<Status> capture_frame(lk::AudioFrame frame) override {
    const auto now = Clock::now().time_since_epoch().count();
    last_.store(now);
    if (armed_.exchange(false)) first_.store(now);
    co_return co_await inner_->capture_frame(std::move(frame));
  }

  // The next frame handed over is the one to time.
  void arm() {
    first_.store(0);
    armed_.store(true);
  }
  std::optional<Clock::time_point> first() const {
    const auto at = first_.load();
    return at == 0 ? std::nullopt : std::optional(Clock::time_point(Clock::duration(at)));
  }
  Clock::time_point last() const { return Clock::time_point(Clock::duration(last_.load())); }

 private:
  std::shared_ptr<lk::AudioSource> inner_;
  std::atomic<bool> armed_{false};
  std::atomic<Clock::rep> first_{0};
  std::atomic<Clock::rep> last_{0};
};

bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

// The client's push-to-talk over the real engine, joined to one network's room, its microphone
// giving a frame of silence every 10 ms.
class Rig {
 public:
  const Uuid network = testing::network(1);
  testing::NativeFixture fixture;
  PttPorts ports;
  std::shared_ptr<StampingSource> source;
  std::atomic<bool> key_down{false};

  bool start(benchmark::State& state) {
    auto server = lk::testing::LivekitServer::from_environment();
    if (!server) {
      state.SkipWithError("NUBREL_LIVEKIT_URL is unset: run beside scripts/test-services");
      return false;
    }
    auto rooms = lk::make_livekit_room_client(pool_.get_executor());
    if (!rooms.ok()) {
      state.SkipWithError("the FFI library is unavailable");
      return false;
    }
    voice_->engine = audio_engine::create_audio_engine();
    voice_->sessions = std::make_shared<audio_engine::GuardedSessions>();
    voice_->rooms = *rooms;
    voice_->executor = pool_.get_executor();
    voice_->engine->input_alive = true;
    const auto room = lk::testing::unique_room_name("press-to-frame");
    if (!nubrel::testing::run_on_strand(pool_.get_executor(),
                                        session::join_network_room(voice_, network, server->url,
                                                                   server->join_token("presser", room), true))
             .ok()) {
      state.SkipWithError("cannot join the room");
      return false;
    }
    {
      std::lock_guard lock(voice_->sessions->lock);
      auto& microphone = voice_->sessions->sessions.at(network).microphone;
      source = std::make_shared<StampingSource>(microphone.source);
      microphone.source = source;
    }

    ports.engine = audio_engine::testing::engine_roles_over(voice_->engine, voice_->sessions);
    ports.codes_pressed = [this](std::span<const std::uint16_t> codes) {
      std::vector<std::optional<bool>> states;
      for (auto code : codes) states.push_back(code == kKey ? std::optional(key_down.load()) : std::nullopt);
      return states;
    };
    fixture.native->account.joined_networks.replace(
        {service::read_network_record(Json{{"id", uuid_text(network)}, {"tx", true}, {"rx", true}})});
    fixture.native->prefs.with([&](settings::Preferences& prefs) {
      prefs.active_network = network;
      settings::Binding binding;
      binding.device = kKeyboard;
      binding.code = kKey;
      binding.action = "common";
      prefs.bindings = {binding};
    });

    capture_.emplace(audio_engine::start_engine_capture(voice_->engine, voice_->sessions, queue_, pool_.get_executor(),
                                                        [] { return std::unique_ptr<audio_engine::NoiseSuppressor>(); }));
    microphone_ = std::jthread([this](std::stop_token stop) {
      audio_engine::InputCallbackState input(48000, 1, queue_, voice_->engine->dropped_frames,
                                             voice_->engine->input_peak);
      std::vector<std::int16_t> silence(audio_engine::kCaptureFrameSamples);
      auto next = Clock::now();
      while (!stop.stop_requested()) {
        audio_engine::input_data_callback(
            input, platform::sound::InputSamples{platform::sound::SampleFormat::i16, silence.data(), silence.size()});
        next += 10ms;
        std::this_thread::sleep_until(next);
      }
    });
    return true;
  }

  // Nothing goes to the room any more: the last release took effect.
  bool wait_for_quiet() {
    return wait_until([&] { return Clock::now() - source->last() > 50ms; }, 10s);
  }

  ~Rig() {
    microphone_ = {};
    queue_->close();
    if (capture_) capture_->pump.join();
    if (voice_->engine) {
      (void)nubrel::testing::run_on_strand(pool_.get_executor(), [](auto voice) -> lk::Task<bool> {
        co_await session::disconnect_voice(voice);
        co_return true;
      }(voice_));
    }
    ports.engine.reset();
    voice_->engine.reset();
    if (capture_) capture_->gate.join();
  }

 private:
  boost::asio::thread_pool pool_{3};
  std::shared_ptr<session::VoiceRoomEngine> voice_ = std::make_shared<session::VoiceRoomEngine>();
  std::shared_ptr<audio_engine::CaptureQueue> queue_ = std::make_shared<audio_engine::CaptureQueue>();
  std::optional<audio_engine::CaptureThreads> capture_;
  std::jthread microphone_;
};

void report(benchmark::State& state, std::vector<double>& latencies_ms, const char* path) {
  if (latencies_ms.empty()) return;
  std::ranges::sort(latencies_ms);
  const double median = latencies_ms[latencies_ms.size() / 2];
  state.counters["median_ms"] = median;
  std::printf("key press (%s) to first frame handed to the room: median %.1f ms over %zu presses\n", path, median,
              latencies_ms.size());
}

// `press` and `release` act on push-to-talk and return the time the press was made.
template <class Press, class Release>
void measure(benchmark::State& state, Rig& rig, Press press, Release release, const char* path) {
  std::vector<double> latencies_ms;
  // Presses fall anywhere within the microphone's 10 ms period, as a player's do.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> offset_us(0, 9999);
  for (auto _ : state) {
    if (!rig.wait_for_quiet()) {
      state.SkipWithError("frames still reach the room after the release");
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(offset_us(random)));
    rig.source->arm();
    const Clock::time_point pressed = press();
    if (!wait_until([&] { return rig.source->first().has_value(); }, 10s)) {
      state.SkipWithError("no frame reached the room after the press");
      break;
    }
    const std::chrono::duration<double> latency = *rig.source->first() - pressed;
    state.SetIterationTime(latency.count());
    latencies_ms.push_back(latency.count() * 1000);
    release();
  }
  report(state, latencies_ms, path);
}

void BM_PressToFirstFrameFromInputEvent(benchmark::State& state) {
  Rig rig;
  if (!rig.start(state)) return;
  PttState& ptt = rig.fixture.native->ptt;
  measure(
      state, rig,
      [&] {
        const auto pressed = Clock::now();
        handle_input_event(rig.ports, ptt, InputEvent{kKeyboard, kKey, true});
        return pressed;
      },
      [&] { handle_input_event(rig.ports, ptt, InputEvent{kKeyboard, kKey, false}); }, "input event");
}

void BM_PressToFirstFrameFromPoll(benchmark::State& state) {
  Rig rig;
  if (!rig.start(state)) return;
  std::jthread poll([&](std::stop_token stop) { input_poll_loop(rig.ports, {rig.fixture.native, &rig.fixture.native->ptt}, stop); });
  measure(
      state, rig,
      [&] {
        const auto pressed = Clock::now();
        rig.key_down = true;
        return pressed;
      },
      [&] { rig.key_down = false; }, "made up by the poll thread");
}

BENCHMARK(BM_PressToFirstFrameFromInputEvent)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressToFirstFrameFromPoll)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::app::ptt

BENCHMARK_MAIN();
