#include "audio-engine/detail/network_change_cue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio-engine/testing/mixer_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;

TEST(NetworkChangeCueTest, EightyMillisecondsAt760HzFadingOut) {
  auto samples = network_change_cue_samples();
  ASSERT_EQ(samples.size(), 3840u);
  struct Case {
    std::size_t n;
    std::int16_t value;
  };
  // sin(2 pi 760 n / 48000) (1 - n / 3840)^2 5500, truncated.
  for (auto [n, value] : {Case{0, 0}, Case{16, 5453}, Case{47, -5362}, Case{1000, -2605}, Case{3839, 0}}) {
    EXPECT_NEAR(samples[n], value, 1) << n;
  }
  int crossings = 0;
  for (std::size_t n = 1; n < 1900; ++n) crossings += (samples[n - 1] < 0) != (samples[n] < 0);
  EXPECT_NEAR(crossings, 2 * 760 * 1900 / 48000, 2);
}

TEST(NetworkChangeCueTest, PlaysAtOnceOnItsOwnBusAndASecondCueReplacesTheFirst) {
  Mixer mixer;
  play_network_change_cue(mixer);
  const MixerSource* cue = mixer.source(NETWORK_CHANGE_BUS, "network-change");
  ASSERT_NE(cue, nullptr);
  EXPECT_TRUE(cue->playing);
  auto settings = mixer.bus_settings(NETWORK_CHANGE_BUS);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(*settings, (settings::BusSettings{.priority = std::numeric_limits<std::int32_t>::max()}));

  render(mixer);
  render(mixer);
  play_network_change_cue(mixer);
  cue = mixer.source(NETWORK_CHANGE_BUS, "network-change");
  EXPECT_EQ(cue->buffer.size(), kCueSamples);
  EXPECT_EQ(cue->dropped_samples, 0u);
}

TEST(NetworkChangeCueTest, DucksNothingAndIsSilencedByDeafen) {
  Mixer mixer;
  mixer.set_bus_settings(bus(1), settings::BusSettings{});
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(4 * kStartFill, kTenth));
  play_network_change_cue(mixer);
  auto block = render(mixer);
  // Both sources play at 1.01 here, so frame 200 reads sample 202.
  float cue = network_change_cue_samples()[202] / 32768.0f;
  EXPECT_NEAR(left(block), kTenthLevel + cue, 1e-4f);

  mixer.set_deafen(true);
  for (float value : render(mixer)) EXPECT_EQ(value, 0.0f);
}

}  // namespace
}  // namespace nubrel::audio_engine
