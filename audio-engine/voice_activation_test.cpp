#include "audio-engine/detail/voice_activation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nubrel::audio_engine {
namespace {

constexpr float kVoiced = 0.9f;
constexpr float kSilent = 0.1f;

TEST(VoiceActivation, OnAtTheThirdVoicedFrameOffAtTheTwentyFifthUnvoiced) {
  VoiceDetector detector;
  EXPECT_FALSE(detector.update(kVoiced, -20, -50));
  EXPECT_FALSE(detector.update(kVoiced, -20, -50));
  EXPECT_FALSE(detector.update(kSilent, -20, -50));
  EXPECT_FALSE(detector.update(kVoiced, -20, -50));
  EXPECT_FALSE(detector.update(kVoiced, -20, -50));
  EXPECT_TRUE(detector.update(kVoiced, -20, -50));
  for (int i = 1; i <= 24; ++i) ASSERT_TRUE(detector.update(kSilent, -20, -50)) << i;
  EXPECT_FALSE(detector.update(kSilent, -20, -50));
}

TEST(VoiceActivation, VoicedNeedsProbabilityAndLevel) {
  struct Case {
    const char* name;
    float probability;
    float level;
    float threshold;
    bool voiced;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"at the threshold", 0.65f, -40.0f, -40.0f, true},
      {"below the threshold", 0.99f, -40.1f, -40.0f, false},
      {"probability just short", 0.649f, -10.0f, -50.0f, false},
      {"silence is never voiced", 1.0f, -100.0f, -100.0f, false},
      {"threshold clamped to -100", 1.0f, -99.0f, -300.0f, true},
      {"threshold clamped to 0", 1.0f, 0.0f, 20.0f, true},
      {"unset threshold means -50", 1.0f, -49.0f, nan, true},
      {"unset threshold means -50, below", 1.0f, -51.0f, nan, false},
      {"probability not a number", nan, -10.0f, -50.0f, false},
      {"level not a number", 1.0f, nan, -50.0f, false},
  };
  for (const Case& c : cases) {
    VoiceDetector detector;
    for (int i = 0; i < 3; ++i) detector.update(c.probability, c.level, c.threshold);
    EXPECT_EQ(detector.active(), c.voiced) << c.name;
  }
}

}  // namespace
}  // namespace nubrel::audio_engine
