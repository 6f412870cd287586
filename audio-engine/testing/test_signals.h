// Signals for noise-suppression tests and benchmarks, in 16-bit scale at 48 kHz.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "audio-engine/detail/capture_frame.h"

namespace nubrel::audio_engine::testing {

inline std::vector<float> white_noise(std::size_t samples, double rms, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0.0f, static_cast<float>(rms));
  std::vector<float> noise(samples);
  for (float& x : noise) x = normal(random);
  return noise;
}

// A harmonic tone shaped like a vowel: a pulse train with a wandering pitch through three
// formant resonators. With `burst_seconds`, it sounds for that long every twice that long.
inline std::vector<float> vowel_tone(std::size_t samples, double peak, double burst_seconds = 0) {
  constexpr double kRate = kCaptureSampleRate;
  const double formants[3] = {700, 1220, 2600};
  const double bandwidths[3] = {110, 120, 160};
  double y1[3] = {}, y2[3] = {};
  double phase = 0;
  std::vector<float> tone(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = i / kRate;
    phase += (120 + 20 * std::sin(2 * M_PI * 1.3 * t)) / kRate;
    double s = 0;
    if (phase >= 1) {
      phase -= 1;
      s = 1;
    }
    for (int k = 0; k < 3; ++k) {
      const double r = std::exp(-M_PI * bandwidths[k] / kRate);
      const double y = s + 2 * r * std::cos(2 * M_PI * formants[k] / kRate) * y1[k] - r * r * y2[k];
      y2[k] = y1[k];
      y1[k] = y;
      s = y;
    }
    const bool sounding = burst_seconds <= 0 || std::fmod(t, 2 * burst_seconds) < burst_seconds;
    tone[i] = sounding ? static_cast<float>(s) : 0.0f;
  }
  float largest = 0;
  for (const float x : tone) largest = std::max(largest, std::abs(x));
  for (float& x : tone) x = static_cast<float>(x / largest * peak);
  return tone;
}

inline std::vector<float> mixed(std::vector<float> a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

}  // namespace nubrel::audio_engine::testing
