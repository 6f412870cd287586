#include "audio-engine/detail/capture_gain.h"

#include <algorithm>
#include <cmath>

#include "audio-engine/detail/capture_frame.h"
#include "base/soft_limit.h"

namespace nubrel::audio_engine {
namespace {

constexpr float kMaxInputGain = 3.0f;
constexpr double kAdaptBelowRms = 300.0;
constexpr double kPeakTarget = 29000.0;
constexpr double kRmsTarget = 6000.0;
constexpr double kFallingCoefficient = 0.35;
constexpr double kRisingCoefficient = 0.04;

void adapt_automatic_gain(float& agc_gain, double peak, double rms) {
  if (rms < kAdaptBelowRms) return;
  const double peak_limit = peak == 0.0 ? 1.0 : kPeakTarget / peak;
  const double target = std::min(peak_limit, std::clamp(kRmsTarget / rms, 0.5, 6.0));
  const double coefficient = agc_gain > target ? kFallingCoefficient : kRisingCoefficient;
  agc_gain = static_cast<float>(agc_gain + (target - agc_gain) * coefficient);
}

}  // namespace

void process_capture_gain(float& agc_gain, const settings::Dsp& settings,
                          std::span<std::int16_t> frame) {
  const float gain = std::clamp(settings.gain, 0.0f, kMaxInputGain);
  double peak = 0.0;
  double squares = 0.0;
  for (const std::int16_t s : frame) {
    const double scaled = static_cast<double>(s) * gain;
    peak = std::max(peak, std::abs(scaled));
    squares += scaled * scaled;
  }
  const double rms = frame.empty() ? 0.0 : std::sqrt(squares / static_cast<double>(frame.size()));
  if (settings.automatic_gain) {
    adapt_automatic_gain(agc_gain, peak, rms);
  } else {
    agc_gain = 1.0f;
  }
  for (std::int16_t& s : frame) {
    const float x = soft_limit(static_cast<float>(s) / 32768.0f * gain * agc_gain);
    const float out = std::round(x * 32767.0f);
    s = pcm16_sample(out);
  }
}

}  // namespace nubrel::audio_engine
