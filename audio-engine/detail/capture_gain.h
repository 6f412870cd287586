// Input gain, automatic gain and the soft clipper (the mixer's soft knee), applied to one
// capture frame in place.
#pragma once

#include <cstdint>
#include <span>

#include "settings/audio_settings.h"

namespace nubrel::audio_engine {

// Uses `gain` and `automatic_gain`. `agc_gain` carries the automatic gain from frame to frame;
// it adapts on this frame's level (after the input gain) and applies to this same frame.
void process_capture_gain(float& agc_gain, const settings::Dsp& settings,
                          std::span<std::int16_t> frame);

}  // namespace nubrel::audio_engine
