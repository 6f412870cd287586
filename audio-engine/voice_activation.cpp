#include "audio-engine/detail/voice_activation.h"

#include <algorithm>
#include <cmath>

#include "audio-engine/detail/capture_level.h"

namespace nubrel::audio_engine {
namespace {

constexpr std::uint8_t kVoicedFramesToStart = 3;
constexpr std::uint8_t kHoldFrames = 25;

bool is_voiced(float probability, float level_db, float threshold_db) {
  const float threshold = std::isfinite(threshold_db)
                              ? std::clamp(threshold_db, kLevelFloorDb, 0.0f)
                              : kDefaultVoiceThresholdDb;
  return std::isfinite(probability) && probability >= kVoiceProbabilityMin &&
         std::isfinite(level_db) && level_db > kLevelFloorDb && level_db >= threshold;
}

}  // namespace

bool VoiceDetector::update(float voice_probability, float level_db, float threshold_db) {
  if (is_voiced(voice_probability, level_db, threshold_db)) {
    if (voiced_run_ < 255) ++voiced_run_;
    hold_ = kHoldFrames;
    if (voiced_run_ >= kVoicedFramesToStart) active_ = true;
  } else {
    voiced_run_ = 0;
    const std::uint8_t previous = hold_;
    hold_ = previous > 0 ? previous - 1 : 0;
    if (previous <= 1) active_ = false;
  }
  return active_;
}

void VoiceDetector::reset() { *this = VoiceDetector(); }

}  // namespace nubrel::audio_engine
