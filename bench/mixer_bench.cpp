// One 10 ms block of 16 playing sources on 4 buses with ducking, as the output callback renders
// it. The median is the figure to compare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio-engine/detail/mixer.h"

namespace nubrel::audio_engine {
namespace {

Uuid bus(std::uint8_t n) {
  Uuid id{};
  id.data[15] = n;
  return id;
}

std::vector<std::int16_t> voice(std::size_t count, double hz) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t n = 0; n < count; ++n) samples[n] = std::int16_t(3000 * std::sin(2 * M_PI * hz * n / 48000));
  return samples;
}

void BM_RenderBlock(benchmark::State& state) {
  Mixer mixer;
  const settings::MixPolicy policies[] = {settings::MixPolicy::mix, settings::MixPolicy::duck, settings::MixPolicy::exclusive, settings::MixPolicy::duck};
  for (std::uint8_t b = 0; b < 4; ++b) {
    mixer.set_bus_settings(bus(b), settings::BusSettings{.pan = -0.5f + b / 3.0f, .priority = b, .policy = policies[b]});
  }
  mixer.store_participant_volume("participant-3", 1.5f);
  mixer.set_tx_attenuation(-12.0f);
  mixer.set_transmitting(true);
  std::vector<std::string> names;
  for (int s = 0; s < 16; ++s) names.push_back("participant-" + std::to_string(s) + ":track");
  auto refill = voice(kBlockFrames * 8, 220);
  auto fill = [&] {
    for (int s = 0; s < 16; ++s) {
      mixer.push_source_samples(bus(std::uint8_t(s % 4)), names[s], "participant-" + std::to_string(s), refill);
    }
  };
  fill();
  std::array<float, kBlockFloats> block{};
  int blocks = 0;
  for (auto _ : state) {
    mixer.render_mixer(block);
    benchmark::DoNotOptimize(block.data());
    if (++blocks % 6 == 0) {
      state.PauseTiming();
      fill();
      state.ResumeTiming();
    }
  }
  if (mixer.collect_mixer_diagnostics().ready_streams != 16) state.SkipWithError("sources stopped playing");
}
BENCHMARK(BM_RenderBlock)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace nubrel::audio_engine

BENCHMARK_MAIN();
