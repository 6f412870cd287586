// Round-trip latency through the test daemon's null sink: a click written by an output callback
// until it is heard in the sink monitor's input callback. Run inside scripts/test-env.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/sound/sdl_sound_system.h"
#include "platform/sound/testing/pulse_fixture.h"

namespace nubrel::platform::sound {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 48000.0;

struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<bool> heard{false};
  std::atomic<Clock::rep> written_at{0};
  std::atomic<Clock::rep> heard_at{0};

  void on_output(OutputSamples samples) {
    auto out = samples.as<float>();
    std::fill(out.begin(), out.end(), 0.0f);
    if (armed.exchange(false)) {
      for (std::size_t i = 0; i < std::min<std::size_t>(out.size(), 96); ++i) out[i] = 0.5f;
      written_at = Clock::now().time_since_epoch().count();
    }
  }

  // Each click is timed from the moment its first sample was captured.
  void on_input(InputSamples samples) {
    auto now = Clock::now();
    auto in = samples.as<float>();
    for (std::size_t i = 0; i < in.size(); i += 2) {
      if (std::fabs(in[i]) > 0.25f) {
        auto remaining = std::chrono::duration<double>((in.size() - i) / 2 / kRate);
        if (!heard.exchange(true)) {
          heard_at = (now - std::chrono::duration_cast<Clock::duration>(remaining)).time_since_epoch().count();
        }
        return;
      }
    }
  }
};

void BM_NullSinkRoundTrip(benchmark::State& state) {
  setenv("SDL_AUDIO_INCLUDE_MONITORS", "1", 0);
  if (!testing::pulse_available()) {
    state.SkipWithError("needs the PulseAudio daemon of scripts/test-env");
    return;
  }
  auto system = open_sdl_sound_system();
  if (!system.ok()) {
    state.SkipWithError(system.error().text().c_str());
    return;
  }
  Probe probe;
  StreamConfig config{SampleFormat::f32, 2, 48000};
  auto output = (*system)->open_output(testing::kTestSink, config, [&](OutputSamples s) { probe.on_output(s); }, {});
  auto input = (*system)->open_input(testing::kTestSinkMonitor, config, [&](InputSamples s) { probe.on_input(s); }, {});
  if (!output.ok() || !input.ok() || !(*output)->start().ok() || !(*input)->start().ok()) {
    state.SkipWithError("streams did not open");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (auto _ : state) {
    probe.heard = false;
    probe.armed = true;
    if (!testing::wait_until(std::chrono::milliseconds(2000), [&] { return probe.heard.load(); })) {
      state.SkipWithError("click never arrived");
      return;
    }
    Clock::duration latency(probe.heard_at.load() - probe.written_at.load());
    state.SetIterationTime(std::chrono::duration<double>(latency).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
BENCHMARK(BM_NullSinkRoundTrip)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::platform::sound

BENCHMARK_MAIN();
