// Voice detection: speech from the third voiced frame in a row, held for 24 unvoiced frames.
#pragma once

#include <cstdint>

namespace nubrel::audio_engine {

inline constexpr float kVoiceProbabilityMin = 0.65f;
inline constexpr float kDefaultVoiceThresholdDb = -50.0f;

class VoiceDetector {
 public:
  // Returns whether speech is detected after this frame.
  bool update(float voice_probability, float level_db, float threshold_db);
  void reset();
  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::uint8_t voiced_run_ = 0;
  std::uint8_t hold_ = 0;
};

}  // namespace nubrel::audio_engine
