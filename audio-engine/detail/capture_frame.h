// 10 ms of mono 16-bit audio at 48 kHz: the unit the capture side works in.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nubrel::audio_engine {

inline constexpr std::size_t kCaptureFrameSamples = 480;
inline constexpr int kCaptureSampleRate = 48000;

using CaptureFrame = std::array<std::int16_t, kCaptureFrameSamples>;

// A sample in 16-bit units as a frame sample: clamped, and silence when it is not a number, which
// a misbehaving device or library may hand us (the cast alone would be undefined).
inline std::int16_t pcm16_sample(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

}  // namespace nubrel::audio_engine
