#include "platform/livekit/testing/tone.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace nubrel::platform::livekit::testing {
namespace {

double goertzel_power(std::span<const std::int16_t> samples, double frequency, int sample_rate) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sample_rate);
  double previous = 0, before_previous = 0;
  for (auto sample : samples) {
    const double current = sample + coefficient * previous - before_previous;
    before_previous = previous;
    previous = current;
  }
  return previous * previous + before_previous * before_previous - coefficient * previous * before_previous;
}

}  // namespace

std::vector<std::int16_t> ToneGenerator::next(std::size_t count) {
  std::vector<std::int16_t> out(count);
  for (auto& sample : out) {
    const double t = static_cast<double>(position_++) / sample_rate_;
    sample = static_cast<std::int16_t>(std::lround(amplitude_ * std::sin(2 * std::numbers::pi * frequency_ * t)));
  }
  return out;
}

double tone_prominence(std::span<const std::int16_t> samples, double frequency, int sample_rate) {
  constexpr double others[] = {150, 270, 1000, 1150, 1900, 2500, 3100, 4200};
  double sum = 0;
  for (double other : others) sum += goertzel_power(samples, other, sample_rate);
  const double mean = sum / std::size(others);
  return goertzel_power(samples, frequency, sample_rate) / (mean > 0 ? mean : 1e-9);
}

int peak(std::span<const std::int16_t> samples) {
  int largest = 0;
  for (auto sample : samples) largest = std::max(largest, std::abs(static_cast<int>(sample)));
  return largest;
}

}  // namespace nubrel::platform::livekit::testing
