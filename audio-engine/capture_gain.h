// Input gain, automatic gain and the soft clipper, applied to one capture frame in place.
#pragma once

#include <cstdint>
#include <span>

namespace nubrel::audio {

struct CaptureGainSettings {
  float gain = 1.0f;
  bool automatic_gain = true;
};

// `agc_gain` carries the automatic gain from frame to frame; it adapts on this frame's level
// (after the input gain) and applies to this same frame.
void process_capture_gain(float& agc_gain, const CaptureGainSettings& settings,
                          std::span<std::int16_t> frame);

// Above the knee at 0.9 the magnitude bends towards 0.97 instead of clipping hard.
float soft_clip(float x);

}  // namespace nubrel::audio
