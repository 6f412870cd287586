// 10 ms of mono 16-bit audio at 48 kHz: the unit the capture side works in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nubrel::audio_engine {

inline constexpr std::size_t kCaptureFrameSamples = 480;
inline constexpr int kCaptureSampleRate = 48000;

using CaptureFrame = std::array<std::int16_t, kCaptureFrameSamples>;

}  // namespace nubrel::audio_engine
