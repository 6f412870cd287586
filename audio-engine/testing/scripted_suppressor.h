// A noise suppressor for tests: returns the scripted voice probabilities in turn (the last one
// repeats) and halves every sample, so a test sees whether the output replaced the frame.
#pragma once

#include <vector>

#include "audio-engine/detail/noise_suppressor.h"

namespace nubrel::audio_engine::testing {

class ScriptedSuppressor final : public NoiseSuppressor {
 public:
  explicit ScriptedSuppressor(std::vector<float> probabilities, int* calls = nullptr)
      : probabilities_(std::move(probabilities)), calls_(calls) {}

  float process_frame(std::span<const float, kCaptureFrameSamples> in,
                      std::span<float, kCaptureFrameSamples> out) override {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] / 2.0f;
    if (calls_) ++*calls_;
    if (probabilities_.empty()) return 0.0f;
    const float p = probabilities_[std::min(next_, probabilities_.size() - 1)];
    ++next_;
    return p;
  }

 private:
  std::vector<float> probabilities_;
  std::size_t next_ = 0;
  int* calls_;
};

}  // namespace nubrel::audio_engine::testing
