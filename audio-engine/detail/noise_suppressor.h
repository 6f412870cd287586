// A noise suppressor of the RNNoise kind: one 480-sample frame of floats in 16-bit scale (not
// normalised) in, the denoised frame out, and the frame's voice probability (0 to 1).
#pragma once

#include <span>

#include "audio-engine/detail/capture_frame.h"

namespace nubrel::audio_engine {

class NoiseSuppressor {
 public:
  virtual ~NoiseSuppressor() = default;
  virtual float process_frame(std::span<const float, kCaptureFrameSamples> in,
                              std::span<float, kCaptureFrameSamples> out) = 0;
};

}  // namespace nubrel::audio_engine
