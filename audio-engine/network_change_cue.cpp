#include "audio-engine/detail/network_change_cue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nubrel::audio_engine {

std::array<std::int16_t, kCueSamples> network_change_cue_samples() {
  std::array<std::int16_t, kCueSamples> samples{};
  for (std::size_t n = 0; n < kCueSamples; ++n) {
    float phase = 2.0f * std::numbers::pi_v<float> * 760.0f * float(n) / 48000.0f;
    float fade = 1.0f - float(n) / float(kCueSamples);
    float value = std::sin(phase) * fade * fade * 5500.0f;
    samples[n] = std::int16_t(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
  }
  return samples;
}

void play_network_change_cue(Mixer& mixer) {
  static const auto samples = network_change_cue_samples();
  mixer.remove_bus(NETWORK_CHANGE_BUS);
  mixer.set_bus_settings(NETWORK_CHANGE_BUS, settings::BusSettings{.gain = 1.0f,
                                                         .pan = 0.0f,
                                                         .muted = false,
                                                         .priority = std::numeric_limits<std::int32_t>::max(),
                                                         .policy = settings::MixPolicy::mix,
                                                         .duck_db = -12.0f});
  mixer.push_source_samples(NETWORK_CHANGE_BUS, "network-change", std::nullopt, samples);
}

}  // namespace nubrel::audio_engine
