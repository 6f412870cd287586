// One 10 ms frame through the whole capture chain: level, suppression, gain, voice detection,
// transmit decision and the hand-over to the room's source. `core_pct` is the share of one core
// that keeping up with the microphone takes, from the thread's own CPU time so that a loaded
// machine's preemptions do not count. With suppression, the suppressor is the library at
// $NUBREL_RNNOISE_LIBRARY (else the client's), named in the label, and its quality comes with it:
// noise between tone bursts and the bursts in dB, the mean voice probability of noise and speech.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "audio-engine/detail/capture_pump.h"
#include "audio-engine/detail/rnnoise_suppressor.h"
#include "audio-engine/testing/fake_capture_engine.h"
#include "audio-engine/testing/suppression_quality.h"
#include "audio-engine/testing/test_signals.h"

namespace nubrel::audio_engine {
namespace {

constexpr std::size_t kInputFrames = 100;

std::chrono::nanoseconds thread_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void capture_chain(benchmark::State& state, bool noise_suppression) {
  const std::string library = rnnoise_library_path();
  const auto load = [&]() -> std::unique_ptr<NoiseSuppressor> {
    auto loaded = create_rnnoise_suppressor(library);
    return loaded.ok() ? std::move(loaded).value() : nullptr;
  };
  std::unique_ptr<NoiseSuppressor> suppressor;
  if (noise_suppression) {
    suppressor = load();
    if (!suppressor) {
      state.SkipWithError("RNNoise is not available");
      return;
    }
    state.SetLabel(library.substr(library.find_last_of('/') + 1));
  }
  const std::size_t samples = kInputFrames * kCaptureFrameSamples;
  const std::vector<float> input = testing::mixed(testing::vowel_tone(samples, 8000, 0.25),
                                                  testing::white_noise(samples, 300, 1));
  std::vector<CaptureFrame> frames(kInputFrames);
  for (std::size_t i = 0; i < samples; ++i) {
    frames[i / kCaptureFrameSamples][i % kCaptureFrameSamples] =
        static_cast<std::int16_t>(input[i]);
  }

  const Uuid network{{1}};
  testing::FakeCaptureEngine engine;
  engine.settings.noise_suppression = noise_suppression;
  engine.voice_activation = TransmitTarget::to(network);
  std::vector<CaptureFrame>& sent = engine.sessions[network].source->frames;
  sent.reserve(kInputFrames);
  engine.published.reserve(kInputFrames);
  CapturePump pump(std::move(suppressor));

  std::size_t next = 0;
  CaptureFrame frame;
  std::chrono::duration<double> busy{0};
  for (auto _ : state) {
    frame = frames[next];
    const auto start = thread_cpu_time();
    pump.on_frame(engine, frame);
    busy += thread_cpu_time() - start;
    benchmark::DoNotOptimize(frame);
    if (++next == kInputFrames) {
      next = 0;
      sent.clear();
      engine.published.clear();
    }
  }
  // Each frame is 10 ms of audio: percent = seconds per frame / 0.01 s x 100.
  state.counters["core_pct"] =
      benchmark::Counter(busy.count() * 1e4, benchmark::Counter::kAvgIterations);
  if (noise_suppression) {
    const testing::SuppressionQuality quality = testing::measure_suppression(load);
    state.counters["pause_db"] = quality.pause_db;
    state.counters["burst_db"] = quality.burst_db;
    state.counters["p_noise"] = quality.noise_probability;
    state.counters["p_speech"] = quality.speech_probability;
  }
}

BENCHMARK_CAPTURE(capture_chain, with_noise_suppression, true)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(capture_chain, without_noise_suppression, false)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace nubrel::audio_engine

BENCHMARK_MAIN();
