#include "audio-engine/detail/capture_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio-engine/detail/capture_frame.h"

namespace nubrel::audio_engine {
namespace {

settings::Dsp gain_settings(float gain, bool automatic_gain) {
  settings::Dsp dsp;
  dsp.gain = gain;
  dsp.automatic_gain = automatic_gain;
  return dsp;
}

TEST(CaptureGain, AutomaticGainFollowsTheFrameLevel) {
  struct Case {
    const char* name;
    float agc_before;
    settings::Dsp settings;
    std::int16_t value;  // every sample, or a single spike when `spike` is set
    bool spike;
    float agc_after;
  };
  const Case cases[] = {
      {"quiet input holds the gain", 2.0f, gain_settings(1.0f, true), 299, false, 2.0f},
      {"off resets the gain", 2.5f, gain_settings(1.0f, false), 299, false, 1.0f},
      {"rises slowly toward the RMS target", 1.0f, gain_settings(1.0f, true), 1000, false, 1.2f},
      {"falls fast, RMS target floored at 0.5", 1.0f, gain_settings(1.0f, true), 20000, false,
       0.825f},
      {"peak target caps a spiky frame", 2.0f, gain_settings(1.0f, true), 29000, true, 1.65f},
      {"adapts after the input gain", 1.0f, gain_settings(2.0f, true), 10000, false, 0.825f},
      {"input gain is clamped to 3", 1.0f, gain_settings(9.0f, true), 99, false, 1.0f},
  };
  for (const Case& c : cases) {
    CaptureFrame frame{};
    if (c.spike) {
      frame[0] = c.value;
    } else {
      frame.fill(c.value);
    }
    float agc = c.agc_before;
    process_capture_gain(agc, c.settings, frame);
    EXPECT_NEAR(agc, c.agc_after, 1e-5) << c.name;
  }
}

TEST(CaptureGain, AppliesGainsAndBendsPeaksSoftly) {
  const float full = 0.9f + 0.07f * (1.0f - std::exp(-10.0f / 7.0f));
  EXPECT_NEAR(full, 0.953f, 0.001f);

  CaptureFrame frame{};
  frame[0] = 16384;   // 0.5 x 2 = 1.0: into the soft clipper
  frame[1] = -8192;   // -0.5 after the gain: below the knee
  frame[2] = 32767;   // far above: still below 0.97
  float agc = 1.0f;
  process_capture_gain(agc, gain_settings(2.0f, false), frame);
  EXPECT_EQ(frame[0], static_cast<std::int16_t>(std::round(full * 32767.0f)));
  EXPECT_EQ(frame[1], -16384);  // -0.5 x 32767 = -16383.5, rounded away from zero
  EXPECT_LE(frame[2], static_cast<std::int16_t>(std::round(0.97f * 32767.0f)));
  EXPECT_GT(frame[2], frame[0]);
}

}  // namespace
}  // namespace nubrel::audio_engine
