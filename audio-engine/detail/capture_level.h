#pragma once

#include <cstdint>
#include <span>

namespace nubrel::audio_engine {

inline constexpr float kLevelFloorDb = -100.0f;

// RMS level of a 16-bit frame in dBFS, floored at -100; an all-zero frame reads the floor.
float capture_level_dbfs(std::span<const std::int16_t> frame);

}  // namespace nubrel::audio_engine
