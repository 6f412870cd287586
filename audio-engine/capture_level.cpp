#include "audio-engine/detail/capture_level.h"

#include <algorithm>
#include <cmath>

namespace nubrel::audio_engine {

float capture_level_dbfs(std::span<const std::int16_t> frame) {
  double sum = 0.0;
  for (const std::int16_t s : frame) {
    const double x = s / 32768.0;
    sum += x * x;
  }
  if (sum == 0.0) return kLevelFloorDb;
  const double level = 10.0 * std::log10(sum / static_cast<double>(frame.size()));
  return static_cast<float>(std::clamp(level, static_cast<double>(kLevelFloorDb), 0.0));
}

}  // namespace nubrel::audio_engine
