#include "radio/media/broadcast_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace nubrel::radio::media {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FrameGain, CombinesVolumeCapAndMediaGain) {
  struct Case {
    const char* name;
    float volume, gain_db, max_volume, expected;
  } cases[] = {
      {"volume capped by the room", 2, 0, 1, 1},
      {"volume above 2 is 2", 5, 0, 3, 2},
      {"negative volume is silence", -1, 0, 1, 0},
      {"gain above 12 dB is 12 dB exactly", 1, 20, 1, 3.981072f},
      {"gain below -12 dB is -12 dB", 1, -40, 1, 0.25118864f},
      {"the loudest gain", 2, 12, 2, 7.962144f},
      {"a volume that is no number yields to the cap", kNaN, 0, 0.5f, 0.5f},
      {"a cap that is no number yields to the volume", 1.5f, 0, kNaN, 1.5f},
      {"volume 0 is silence", 0, 6, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(frame_gain(c.volume, c.gain_db, c.max_volume), c.expected, 1e-6) << c.name;
  }
}

TEST(LimitSample, KeepsQuietSamplesAndBendsLoudOnesBelowFullScale) {
  struct Case {
    std::int16_t sample;
    float gain;
    std::int16_t expected;
  } cases[] = {
      {16384, 1, 16384}, {32767, 1, 31234}, {-32768, 1, -31234}, {16384, 2, 31234},
      {-16384, 1, -16384}, {1000, 0, 0},    {1000, kNaN, 0},     {0, 8, 0},
      {32767, 100, 31784},  // a gain above 8 is 8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limit_sample(c.sample, c.gain), c.expected) << c.sample << " at " << c.gain;
  }
  for (int sample = -32768; sample <= 32767; sample += 7) {
    EXPECT_LE(std::abs(limit_sample(static_cast<std::int16_t>(sample), 8)), 31784) << sample;
  }
}

TEST(ConvertFrame, ReadsLittleEndianSamples) {
  const std::vector<unsigned char> pcm{0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F};  // 16384, -16384, 32767
  EXPECT_EQ(convert_frame(pcm, 1), (std::vector<std::int16_t>{16384, -16384, 31234}));
}

TEST(Levels, AreDbfsWithinMinusSixtyAndZero) {
  struct Case {
    double value, expected;
  } cases[] = {{0, -60}, {0.001, -60}, {0.0011, 20 * std::log10(0.0011)}, {0.5, -6.0206}, {1, 0}, {2, 0}};
  for (const auto& c : cases) EXPECT_NEAR(level_dbfs(c.value), c.expected, 1e-4) << c.value;

  BlockLevels silence;
  EXPECT_EQ(silence.rms_dbfs(), -60);
  silence.add(std::vector<std::int16_t>(480, 0));
  EXPECT_EQ(silence.rms_dbfs(), -60);
  EXPECT_EQ(silence.peak_dbfs(), -60);

  BlockLevels square;
  square.add(std::vector<std::int16_t>{16384, -16384, 16384, -16384});
  EXPECT_NEAR(square.rms_dbfs(), -6.0206, 1e-3);
  EXPECT_NEAR(square.peak_dbfs(), -6.0206, 1e-3);

  BlockLevels one_loud;  // peak follows the loudest, rms the whole block
  one_loud.add(std::vector<std::int16_t>{0, 0, 0, 16384});
  EXPECT_NEAR(one_loud.peak_dbfs(), -6.0206, 1e-3);
  EXPECT_NEAR(one_loud.rms_dbfs(), 20 * std::log10(0.25), 1e-3);
}

}  // namespace
}  // namespace nubrel::radio::media
