#include "audio-engine/detail/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio-engine/testing/mixer_fixture.h"
#include "base/soft_limit.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;

constexpr float kDuck12 = 0.25118864f;  // -12 dB

TEST(MixerTest, PlaybackRateSteersTowardsSixtyMilliseconds) {
  struct Case {
    std::size_t buffered;
    double rate;
  };
  for (auto [buffered, rate] : {Case{2880, 1.0}, Case{3600, 1.01}, Case{12000, 1.01}, Case{2160, 0.99},
                                Case{0, 0.99}, Case{3240, 1.005}, Case{2520, 0.995}}) {
    EXPECT_NEAR(playback_rate(buffered), rate, 1e-12) << buffered;
  }
}

TEST(MixerTest, ASourceStartsPlayingAtSixtyMillisecondsBuffered) {
  Mixer mixer;
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(2879, kTenth));
  EXPECT_FALSE(mixer.source(bus(1), "a")->playing);
  EXPECT_EQ(left(render(mixer)), 0.0f);
  EXPECT_EQ(mixer.source(bus(1), "a")->buffer.size(), 2879u);

  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(1, kTenth));
  EXPECT_TRUE(mixer.source(bus(1), "a")->playing);
  EXPECT_FLOAT_EQ(left(render(mixer)), kTenthLevel);
}

TEST(MixerTest, APushPastTheCapDropsTheOldestSamples) {
  struct Case {
    std::size_t buffered, pushed;
    std::uint64_t dropped;
    std::int16_t first_kept;  // pushes count up from 0 within each push
  };
  for (auto [buffered, pushed, dropped, first_kept] :
       {Case{0, 13000, 1000, 1000}, Case{11000, 2000, 1000, -1}, Case{500, 12600, 1100, 600},
        Case{12000, 12000, 12000, 0}, Case{6000, 6000, 0, -1}}) {
    SCOPED_TRACE(::testing::Message() << buffered << " + " << pushed);
    Mixer mixer;
    mixer.push_source_samples(bus(1), "a", std::nullopt, steady(buffered, -1));
    std::vector<std::int16_t> ramp(pushed);
    for (std::size_t i = 0; i < pushed; ++i) ramp[i] = std::int16_t(i % 30000);
    mixer.push_source_samples(bus(1), "a", std::nullopt, ramp);

    const MixerSource& source = *mixer.source(bus(1), "a");
    EXPECT_EQ(source.buffer.size(), std::min<std::size_t>(buffered + pushed, kSourceCapacity));
    EXPECT_EQ(source.dropped_samples, dropped);
    EXPECT_FLOAT_EQ(source.buffer[0], first_kept / 32768.0f);
    EXPECT_TRUE(source.playing);
  }
}

TEST(MixerTest, APlayingSourceUnderrunsBelowOneBlockAtItsRate) {
  EXPECT_EQ(underrun_threshold(0.99), 477u);
  EXPECT_EQ(underrun_threshold(1.0), 481u);
  EXPECT_EQ(underrun_threshold(1.01), 486u);

  Mixer mixer;
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kStartFill, kTenth));
  std::size_t before = 0;
  for (int blocks = 0; blocks < 20 && mixer.source(bus(1), "a")->underruns == 0; ++blocks) {
    before = mixer.source(bus(1), "a")->buffer.size();
    auto block = render(mixer);
    if (mixer.source(bus(1), "a")->underruns == 0) {
      EXPECT_GE(before, underrun_threshold(playback_rate(before)));
      EXPECT_FLOAT_EQ(left(block), kTenthLevel);
    } else {
      EXPECT_LT(before, underrun_threshold(playback_rate(before)));
      EXPECT_EQ(left(block), 0.0f);
    }
  }
  const MixerSource& source = *mixer.source(bus(1), "a");
  EXPECT_EQ(source.underruns, 1u);
  EXPECT_FALSE(source.playing);
  EXPECT_EQ(source.buffer.size(), before);
}

TEST(MixerTest, ParticipantVolumesAreClampedAndPlaySquared) {
  Mixer mixer;
  mixer.store_participant_volume("alice", 2.5f);
  EXPECT_EQ(mixer.participant_volume("alice"), 2.0f);
  mixer.push_source_samples(bus(1), "alice:track", "alice", steady(kStartFill, kTenth));
  EXPECT_FLOAT_EQ(left(render(mixer)), 4.0f * kTenthLevel);

  mixer.store_participant_volume("alice", 1.0f + 1e-8f);
  EXPECT_EQ(mixer.participant_volume("alice"), std::nullopt);
  mixer.store_participant_volume("bob", -1.0f);
  EXPECT_EQ(mixer.participant_volume("bob"), 0.0f);

  mixer.replace_participant_volumes({{"carol", std::numeric_limits<float>::quiet_NaN()},
                                     {"dave", 1.0f},
                                     {"erin", 3.0f}});
  EXPECT_EQ(mixer.participant_volume("bob"), std::nullopt);
  EXPECT_EQ(mixer.participant_volume("carol"), std::nullopt);
  EXPECT_EQ(mixer.participant_volume("dave"), 1.0f);
  EXPECT_EQ(mixer.participant_volume("erin"), 2.0f);
}

TEST(MixerTest, PanWeighsEachSideWithoutPanLaw) {
  struct Case {
    float pan, left, right;
  };
  for (auto [pan, l, r] : {Case{-1, 1, 0}, Case{0, 1, 1}, Case{1, 0, 1}, Case{0.5f, 0.5f, 1},
                           Case{-0.25f, 1, 0.75f}, Case{3, 0, 1},
                           Case{std::numeric_limits<float>::quiet_NaN(), 1, 1}}) {
    SCOPED_TRACE(pan);
    Mixer mixer;
    mixer.set_bus_settings(bus(1), settings::BusSettings{.pan = pan});
    mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kStartFill, kTenth));
    auto block = render(mixer);
    EXPECT_FLOAT_EQ(left(block), l * kTenthLevel);
    EXPECT_FLOAT_EQ(right(block), r * kTenthLevel);
  }
}

TEST(MixerTest, BusGainMuteAndDeafen) {
  struct Case {
    float gain;
    bool muted, deafen;
    float factor;
  };
  for (auto [gain, muted, deafen, factor] : {Case{2, false, false, 2}, Case{9, false, false, 6},
                                             Case{-1, false, false, 0}, Case{1, true, false, 0},
                                             Case{1, false, true, 0}}) {
    Mixer mixer;
    mixer.set_bus_settings(bus(1), settings::BusSettings{.gain = gain, .muted = muted});
    mixer.set_deafen(deafen);
    mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kStartFill, 1000));
    EXPECT_FLOAT_EQ(left(render(mixer)), factor * 1000 / 32768.0f) << gain << muted << deafen;
  }
}

// Two buses: "dominant" with the settings under test, and "other" heard at what factor.
TEST(MixerTest, DuckingFollowsTheDominantSourcesPolicyAndPriority) {
  struct Case {
    const char* what;
    settings::BusSettings dominant, other;
    std::int16_t dominant_level, other_level;
    float dominant_factor, other_factor;
  };
  const settings::BusSettings duck5{.priority = 5, .policy = settings::MixPolicy::duck};
  const settings::BusSettings exclusive5{.priority = 5, .policy = settings::MixPolicy::exclusive};
  const settings::BusSettings mix5{.priority = 5};
  const settings::BusSettings mix3{.priority = 3, .duck_db = -6};
  const settings::BusSettings duck3{.priority = 3, .policy = settings::MixPolicy::duck, .duck_db = -6};
  const settings::BusSettings mix9{.priority = 9, .duck_db = -6};
  const settings::BusSettings deep{.priority = 5, .policy = settings::MixPolicy::duck, .duck_db = -90};
  for (const auto& c : std::vector<Case>{
           {"duck", duck5, mix3, 1000, 1000, 1, kDuck12},
           {"exclusive", exclusive5, mix3, 1000, 1000, 1, 0},
           {"mix", mix5, mix3, 1000, 1000, 1, 1},
           {"the lower bus never ducks the higher", duck3, duck5, 1000, 1000, kDuck12, 1},
           {"equal priority: the higher policy dominates", duck5, mix5, 1000, 2000, 1, kDuck12},
           {"equal priority and policy: the louder dominates", duck5, duck5, 2000, 1000, 1, kDuck12},
           {"a quiet higher bus is no candidate and is not ducked", duck5, mix9, 1000, 30, 1, 1},
           {"depth clamped to -60 dB", deep, mix3, 1000, 1000, 1, 0.001f},
       }) {
    SCOPED_TRACE(c.what);
    Mixer mixer;
    mixer.set_bus_settings(bus(1), c.dominant);
    mixer.set_bus_settings(bus(2), c.other);
    mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kStartFill, c.dominant_level));
    mixer.push_source_samples(bus(2), "b", std::nullopt, steady(kStartFill, c.other_level));
    // The block is the sum of both buses at their factors.
    auto block = render(mixer);
    float expected = c.dominant_factor * c.dominant_level / 32768.0f + c.other_factor * c.other_level / 32768.0f;
    EXPECT_NEAR(left(block), expected, 2e-6f);
  }
}

TEST(MixerTest, TheDominantBusIsNeverDuckedNorABusWithoutSettingsDominant) {
  Mixer mixer;
  mixer.set_bus_settings(bus(1), settings::BusSettings{.priority = 5, .policy = settings::MixPolicy::exclusive});
  mixer.push_source_samples(bus(1), "loud", std::nullopt, steady(kStartFill, 2000));
  mixer.push_source_samples(bus(1), "quiet", std::nullopt, steady(kStartFill, 1000));
  mixer.push_source_samples(bus(2), "unset", std::nullopt, steady(kStartFill, 30000));
  EXPECT_NEAR(left(render(mixer)), 3000 / 32768.0f, 2e-6f);
}

TEST(MixerTest, TransmitAttenuationAppliesOnlyWhileTransmitting) {
  Mixer mixer;
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(3 * kStartFill, 1000));
  mixer.set_tx_attenuation(-12.0f);
  EXPECT_FLOAT_EQ(left(render(mixer)), 1000 / 32768.0f);
  mixer.set_transmitting(true);
  EXPECT_NEAR(left(render(mixer)), kDuck12 * 1000 / 32768.0f, 1e-6f);
  mixer.set_tx_attenuation(-100.0f);
  EXPECT_EQ(mixer.tx_attenuation_db(), -60.0f);
  mixer.set_tx_attenuation(std::nullopt);
  EXPECT_FLOAT_EQ(left(render(mixer)), 1000 / 32768.0f);
  // Not a level at all: no attenuation rather than a mix of NaN.
  mixer.set_tx_attenuation(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(mixer.tx_attenuation_db(), std::nullopt);
  EXPECT_FLOAT_EQ(left(render(mixer)), 1000 / 32768.0f);
}

TEST(MixerTest, TheSoftLimiterBendsAboveTheKneeAndStaysBelowItsCeiling) {
  EXPECT_EQ(soft_limit(0.5f), 0.5f);
  EXPECT_EQ(soft_limit(0.9f), 0.9f);
  EXPECT_NEAR(soft_limit(1.0f), 0.9f + 0.07f * (1 - std::exp(-10.0f / 7.0f)), 1e-6f);
  EXPECT_NEAR(soft_limit(1.0f), 0.953f, 5e-4f);
  EXPECT_EQ(soft_limit(-1.0f), -soft_limit(1.0f));
  for (float x = 0.0f; x < 1000.0f; x = x * 1.1f + 0.01f) {
    EXPECT_LT(std::fabs(soft_limit(x)), 0.97f) << x;
    EXPECT_LT(std::fabs(soft_limit(-x)), 0.97f) << x;
  }

  Mixer mixer;
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kStartFill, 16384));
  mixer.push_source_samples(bus(2), "b", std::nullopt, steady(kStartFill, 16384));
  EXPECT_NEAR(left(render(mixer)), soft_limit(1.0f), 1e-6f);
}

TEST(MixerTest, DiagnosticsSumOverTheSources) {
  Mixer mixer;
  settings::MixerDiagnostics empty = mixer.collect_mixer_diagnostics();
  EXPECT_EQ(empty.streams, 0u);
  EXPECT_EQ(empty.buffered_ms_min, 0.0);
  EXPECT_EQ(empty.buffered_ms_max, 0.0);
  mixer.push_source_samples(bus(1), "a", std::nullopt, steady(13000, 1));
  mixer.push_source_samples(bus(2), "b", std::nullopt, steady(480, 1));
  mixer.set_deafen(true);
  settings::MixerDiagnostics diagnostics = mixer.collect_mixer_diagnostics();
  EXPECT_EQ(diagnostics.streams, 2u);
  EXPECT_EQ(diagnostics.ready_streams, 1u);
  EXPECT_DOUBLE_EQ(diagnostics.buffered_ms_min, 10.0);
  EXPECT_DOUBLE_EQ(diagnostics.buffered_ms_max, 250.0);
  EXPECT_EQ(diagnostics.dropped_samples, 1000u);
  EXPECT_EQ(diagnostics.underruns, 0u);
  EXPECT_TRUE(diagnostics.deafen);
}

TEST(MixerTest, RemovingSourcesAndBuses) {
  Mixer mixer;
  mixer.set_bus_settings(bus(1), settings::BusSettings{});
  EXPECT_EQ(mixer.set_bus_settings(bus(1), settings::BusSettings{.gain = 2}), settings::BusSettings{});
  for (const char* name : {"a", "b"}) mixer.push_source_samples(bus(1), name, std::nullopt, steady(10, 1));
  mixer.push_source_samples(bus(2), "c", std::nullopt, steady(10, 1));

  mixer.remove_remote_source(bus(1), "a");
  EXPECT_EQ(mixer.source(bus(1), "a"), nullptr);
  mixer.remove_bus_sources(bus(1));
  EXPECT_EQ(mixer.source(bus(1), "b"), nullptr);
  EXPECT_TRUE(mixer.bus_settings(bus(1)).has_value());
  mixer.remove_bus(bus(1));
  EXPECT_FALSE(mixer.bus_settings(bus(1)).has_value());
  EXPECT_NE(mixer.source(bus(2), "c"), nullptr);
}

}  // namespace
}  // namespace nubrel::audio_engine
