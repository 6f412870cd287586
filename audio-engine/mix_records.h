// The settings records the engine takes and fills. They mirror the preferences' records and give
// way to them once settings/ provides them.
#pragma once

#include <cstdint>

namespace nubrel::audio {

enum class MixPolicy : std::uint8_t { mix = 0, duck = 1, exclusive = 2 };

struct BusSettings {
  float gain = 1.0f;
  float pan = 0.0f;
  std::int32_t priority = 0;
  float duck_db = -12.0f;
  MixPolicy policy = MixPolicy::mix;
  bool muted = false;
  friend bool operator==(const BusSettings&, const BusSettings&) = default;
};

struct Dsp {
  float gain = 1.0f;
  float voice_activation_threshold_db = -50.0f;
  float tx_attenuation_db = -12.0f;
  bool noise_suppression = false;
  bool automatic_gain = true;
  bool tx_attenuation = false;
  friend bool operator==(const Dsp&, const Dsp&) = default;
};

struct MixerDiagnostics {
  std::uint64_t streams = 0;
  std::uint64_t ready_streams = 0;
  double buffered_ms_min = 0;
  double buffered_ms_max = 0;
  std::uint64_t underruns = 0;
  std::uint64_t dropped_samples = 0;
  bool deafen = false;
  friend bool operator==(const MixerDiagnostics&, const MixerDiagnostics&) = default;
};

}  // namespace nubrel::audio
