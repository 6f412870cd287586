#include "audio-engine/detail/stream_config.h"

#include <algorithm>

namespace nubrel::audio_engine {

std::uint32_t rate_within(std::uint32_t min_rate, std::uint32_t max_rate) {
  constexpr std::uint32_t kPreferredRate = 48000;
  if (min_rate > kPreferredRate) return min_rate;
  return std::min(max_rate, kPreferredRate);
}

Result<platform::sound::StreamConfig> choose_stream_config(const platform::sound::Device& device) {
  const bool output = device.direction == platform::sound::Direction::output;
  auto usable = [&](platform::sound::SampleFormat format, std::uint16_t channels) {
    return platform::sound::is_streamable(format) && (!output || channels >= 1);
  };
  if (const auto& config = device.default_config; config && usable(config->format, config->channels)) {
    return *config;
  }
  for (const auto& range : device.supported) {
    if (usable(range.format, range.channels)) {
      return platform::sound::StreamConfig{range.format, range.channels, rate_within(range.min_rate, range.max_rate)};
    }
  }
  return error(output ? errc::output_format_unavailable : errc::microphone_format_unavailable);
}

}  // namespace nubrel::audio_engine
