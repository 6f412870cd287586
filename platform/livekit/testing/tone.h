// Sine tones for the audio tests and a check of how much of a signal's energy sits at one
// frequency.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nubrel::platform::livekit::testing {

class ToneGenerator {
 public:
  ToneGenerator(double frequency, double amplitude = 8000, int sample_rate = 48000)
      : frequency_(frequency), amplitude_(amplitude), sample_rate_(sample_rate) {}
  // The next `count` samples, continuing the phase.
  std::vector<std::int16_t> next(std::size_t count);

 private:
  double frequency_;
  double amplitude_;
  int sample_rate_;
  std::uint64_t position_ = 0;
};

// The power at `frequency` divided by the mean power at a spread of other frequencies.
double tone_prominence(std::span<const std::int16_t> samples, double frequency, int sample_rate = 48000);

// The largest absolute sample.
int peak(std::span<const std::int16_t> samples);

}  // namespace nubrel::platform::livekit::testing
