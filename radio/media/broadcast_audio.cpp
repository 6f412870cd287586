#include "radio/media/broadcast_audio.h"

#include <algorithm>
#include <cmath>

#include "base/soft_limit.h"

namespace nubrel::radio::media {

namespace {

constexpr float kMaxVolume = 2.0f;
constexpr float kMaxGainDb = 12.0f;
// 10^(12/20) to seven digits, for a gain beyond the range.
constexpr float kMaxGainFactor = 3.981072f;
constexpr float kMaxFrameGain = 8.0f;
constexpr double kSilentLevel = 0.001;
constexpr double kFloorDbfs = -60.0;

}  // namespace

float frame_gain(float broadcast_volume, float media_gain_db, float max_volume) {
  const float volume = std::fmin(std::clamp(broadcast_volume, 0.0f, kMaxVolume), max_volume);
  const float factor = media_gain_db > kMaxGainDb
                           ? kMaxGainFactor
                           : std::pow(10.0f, std::clamp(media_gain_db, -kMaxGainDb, kMaxGainDb) / 20.0f);
  return volume * factor;
}

std::int16_t limit_sample(std::int16_t sample, float frame_gain) {
  const float k = std::clamp(frame_gain, 0.0f, kMaxFrameGain);
  const float x = k * static_cast<float>(sample) / 32768.0f;
  if (std::isnan(x)) return 0;
  const float out = std::round(soft_limit(x) * 32767.0f);
  return static_cast<std::int16_t>(std::clamp(out, -32768.0f, 32767.0f));
}

std::vector<std::int16_t> convert_frame(std::span<const unsigned char> pcm, float frame_gain) {
  std::vector<std::int16_t> out(pcm.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto sample = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    out[i] = limit_sample(sample, frame_gain);
  }
  return out;
}

double level_dbfs(double value) {
  if (!(value > kSilentLevel)) return kFloorDbfs;
  return std::clamp(20.0 * std::log10(value), kFloorDbfs, 0.0);
}

void BlockLevels::add(std::span<const std::int16_t> samples) {
  for (std::int16_t sample : samples) {
    const double x = sample / 32768.0;
    peak_ = std::max(peak_, std::fabs(x));
    sum_of_squares_ += x * x;
    ++count_;
  }
}

float BlockLevels::rms_dbfs() const {
  return static_cast<float>(level_dbfs(count_ == 0 ? 0.0 : std::sqrt(sum_of_squares_ / count_)));
}

float BlockLevels::peak_dbfs() const { return static_cast<float>(level_dbfs(peak_)); }

}  // namespace nubrel::radio::media
