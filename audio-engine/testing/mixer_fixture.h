// Small helpers shared by the engine's tests: bus ids, steady signals and one rendered block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio-engine/detail/mixer.h"

namespace nubrel::audio_engine::testing {

inline Uuid bus(std::uint8_t n) {
  Uuid id{};
  id.data[0] = 0xb0;
  id.data[15] = n;
  return id;
}

// A steady level; the mixer reads it back as value / 32768.
inline std::vector<std::int16_t> steady(std::size_t count, std::int16_t value) {
  return std::vector<std::int16_t>(count, value);
}

inline constexpr std::int16_t kTenth = 3277;  // about 0.1 full scale
inline constexpr float kTenthLevel = kTenth / 32768.0f;

using Block = std::array<float, kBlockFloats>;

inline Block render(Mixer& mixer) {
  Block block{};
  mixer.render_mixer(block);
  return block;
}

// A frame in the middle of a block, away from any edge effect.
inline float left(const Block& block) { return block[2 * 200]; }
inline float right(const Block& block) { return block[2 * 200 + 1]; }

}  // namespace nubrel::audio_engine::testing
