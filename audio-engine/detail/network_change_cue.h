// The short tone that marks a change of network: 80 ms at 760 Hz, fading out, on its own bus.
#pragma once

#include <array>
#include <cstdint>

#include "audio-engine/detail/mixer.h"

namespace nubrel::audio_engine {

inline constexpr std::size_t kCueSamples = 3840;

std::array<std::int16_t, kCueSamples> network_change_cue_samples();
// With the mixer lock held: stops any cue still sounding and starts a new one.
void play_network_change_cue(Mixer& mixer);

}  // namespace nubrel::audio_engine
