// Which stream configuration a device is opened with: its default one when the format can be
// streamed, else the first streamable range at the rate nearest 48 kHz.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

// 48 kHz clamped into [min_rate, max_rate].
std::uint32_t rate_within(std::uint32_t min_rate, std::uint32_t max_rate);

// Fails with "microphone_format_unavailable" or "output_format_unavailable". An output needs at
// least one channel.
Result<platform::sound::StreamConfig> choose_stream_config(const platform::sound::Device& device);

}  // namespace nubrel::audio_engine
