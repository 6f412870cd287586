// How well a noise suppressor keeps speech and loses noise, on the harmonic-burst signals: the
// quality bar of the tests and the figures of the benchmark.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio-engine/detail/noise_suppressor.h"
#include "audio-engine/testing/test_signals.h"

namespace nubrel::audio_engine::testing {

inline constexpr std::size_t kQualitySamples = 4 * kCaptureSampleRate;
inline constexpr std::size_t kQualityWarmUpFrames = 100;  // the model settles within a second

struct Processed {
  std::vector<float> output;
  std::vector<float> probabilities;  // one per frame
};

inline Processed process(NoiseSuppressor& suppressor, const std::vector<float>& input) {
  Processed result{std::vector<float>(input.size()), {}};
  for (std::size_t at = 0; at + kCaptureFrameSamples <= input.size(); at += kCaptureFrameSamples) {
    result.probabilities.push_back(suppressor.process_frame(
        std::span<const float, kCaptureFrameSamples>(input.data() + at, kCaptureFrameSamples),
        std::span<float, kCaptureFrameSamples>(result.output.data() + at, kCaptureFrameSamples)));
  }
  return result;
}

// Bursts of 250 ms: frames well inside a burst, and well inside the pause after it.
inline bool inside_burst(std::size_t frame) { return frame % 50 >= 5 && frame % 50 < 20; }
inline bool inside_pause(std::size_t frame) { return frame % 50 >= 30 && frame % 50 < 45; }
inline bool every_frame(std::size_t) { return true; }

// Energy ratio output / input in dB over the frames after the warm-up that `pick` selects.
inline double gain_db(const std::vector<float>& input, const std::vector<float>& output,
                      bool (*pick)(std::size_t)) {
  double in = 0, out = 0;
  for (std::size_t f = kQualityWarmUpFrames; f < input.size() / kCaptureFrameSamples; ++f) {
    if (!pick(f)) continue;
    for (std::size_t i = f * kCaptureFrameSamples; i < (f + 1) * kCaptureFrameSamples; ++i) {
      in += double(input[i]) * input[i];
      out += double(output[i]) * output[i];
    }
  }
  return 10 * std::log10(out / in);
}

inline double mean_probability(const Processed& processed, bool (*pick)(std::size_t)) {
  double sum = 0;
  int count = 0;
  for (std::size_t f = kQualityWarmUpFrames; f < processed.probabilities.size(); ++f) {
    if (!pick(f)) continue;
    sum += processed.probabilities[f];
    ++count;
  }
  return sum / count;
}

struct SuppressionQuality {
  double pause_db;            // noise between tone bursts, output over input
  double burst_db;            // the bursts themselves
  double noise_probability;   // mean voice probability of white noise alone
  double speech_probability;  // and of a steady vowel in quieter noise
};

// Each signal goes through a fresh suppressor from `make`.
inline SuppressionQuality measure_suppression(
    const std::function<std::unique_ptr<NoiseSuppressor>()>& make) {
  const std::vector<float> bursts =
      mixed(vowel_tone(kQualitySamples, 8000, 0.25), white_noise(kQualitySamples, 1000, 9));
  const Processed denoised = process(*make(), bursts);
  const std::vector<float> noise = white_noise(kQualitySamples, 300, 5);
  const std::vector<float> speech = mixed(vowel_tone(kQualitySamples, 8000), noise);
  return {gain_db(bursts, denoised.output, inside_pause),
          gain_db(bursts, denoised.output, inside_burst),
          mean_probability(process(*make(), noise), every_frame),
          mean_probability(process(*make(), speech), every_frame)};
}

}  // namespace nubrel::audio_engine::testing
