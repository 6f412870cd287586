#include "audio-engine/detail/audio_engine.h"

#include <gtest/gtest.h>

#include "audio-engine/testing/mixer_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;

TransmitTarget target(std::uint8_t n) { return TransmitTarget::to(bus(n)); }

class AudioEngineTest : public ::testing::Test {
 protected:
  std::vector<TransmitTarget> announced() {
    std::vector<TransmitTarget> items;
    while (auto item = transmit_.try_recv()) {
      const TransmitState& state = std::get<TransmitState>(*item);
      items.push_back(state ? TransmitTarget::to(*state) : TransmitTarget::none());
    }
    return items;
  }
  bool transmitting() {
    std::lock_guard lock(engine_->mixer()->lock);
    return engine_->mixer()->mixer.transmitting();
  }

  std::shared_ptr<AudioEngine> engine_ = create_audio_engine();
  BroadcastReceiver<TransmitState> transmit_ = engine_->subscribe_transmit_state();
};

TEST(TransmitTargetTest, ClearTargetsAreEqualWhateverTheirBytes) {
  TransmitTarget stale{false, bus(7)};
  EXPECT_EQ(stale, TransmitTarget::none());
  EXPECT_NE(target(1), target(2));
  EXPECT_EQ(target(1), target(1));
  EXPECT_NE(target(1), TransmitTarget::none());
}

TEST_F(AudioEngineTest, OnlyChangesOfTheEffectiveTargetAreAnnounced) {
  engine_->publish_transmit_state(target(1));
  engine_->publish_transmit_state(target(1));
  EXPECT_TRUE(transmitting());
  engine_->publish_transmit_state(target(2));
  EXPECT_EQ(announced(), (std::vector{target(1), target(2)}));
  EXPECT_EQ(engine_->current_transmit_state(), target(2));
}

TEST_F(AudioEngineTest, MutingClearsThePushToTalkTargetAndUnmutingAnnouncesNothing) {
  engine_->set_ptt_target(target(1));
  engine_->set_microphone_muted(true);
  EXPECT_EQ(engine_->ptt_target(), TransmitTarget::none());
  EXPECT_FALSE(transmitting());

  engine_->publish_transmit_state(target(2));
  EXPECT_EQ(engine_->current_transmit_state(), TransmitTarget::none());
  EXPECT_FALSE(transmitting());
  engine_->set_microphone_muted(false);
  EXPECT_EQ(announced(), (std::vector{target(1), TransmitTarget::none()}));
}

TEST_F(AudioEngineTest, PublishingWhileMutedClearsTheTransmittingFlagEvenWithNothingAnnounced) {
  {
    std::lock_guard lock(engine_->mixer()->lock);
    engine_->mixer()->mixer.set_transmitting(true);
  }
  engine_->set_microphone_muted(true);
  engine_->publish_transmit_state(target(1));
  EXPECT_FALSE(transmitting());
  EXPECT_TRUE(announced().empty());
}

TEST_F(AudioEngineTest, ChangingTheVoiceActivationNetworkRepublishesThePushToTalkTarget) {
  engine_->set_ptt_target(target(1));
  engine_->publish_transmit_state(TransmitTarget::none());
  engine_->set_voice_activation_network(target(5));
  engine_->set_voice_activation_network(target(5));
  EXPECT_EQ(engine_->voice_activation_network(), target(5));
  EXPECT_EQ(announced(), (std::vector{target(1), TransmitTarget::none(), target(1)}));
}

TEST_F(AudioEngineTest, TheLevelIsReportedOnlyWhileTheInputRuns) {
  engine_->capture_level_db = -30.0f;
  engine_->capture_level_valid = true;
  EXPECT_FALSE(engine_->capture_level().active);
  EXPECT_EQ(engine_->capture_level().dbfs, -100.0f);
  engine_->input_alive = true;
  EXPECT_TRUE(engine_->capture_level().active);
  EXPECT_EQ(engine_->capture_level().dbfs, -30.0f);
}

TEST_F(AudioEngineTest, TheMicrophoneTestNeedsBothStreamsToStartButNoneToStop) {
  engine_->input_alive = true;
  auto refused = engine_->set_microphone_monitor(true);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "audio_device_unavailable");
  EXPECT_FALSE(engine_->microphone_monitor());

  engine_->output_alive = true;
  ASSERT_TRUE(engine_->set_microphone_monitor(true).ok());
  {
    std::lock_guard lock(engine_->mixer()->lock);
    engine_->mixer()->mixer.push_source_samples(MICROPHONE_MONITOR_BUS, "microphone-monitor", std::nullopt,
                                                steady(480, 1));
    EXPECT_EQ(engine_->mixer()->mixer.bus_settings(MICROPHONE_MONITOR_BUS),
              (settings::BusSettings{}));
  }

  engine_->input_alive = engine_->output_alive = false;
  ASSERT_TRUE(engine_->set_microphone_monitor(false).ok());
  std::lock_guard lock(engine_->mixer()->lock);
  EXPECT_FALSE(engine_->mixer()->mixer.bus_settings(MICROPHONE_MONITOR_BUS).has_value());
  EXPECT_EQ(engine_->mixer()->mixer.source(MICROPHONE_MONITOR_BUS, "microphone-monitor"), nullptr);
}

TEST_F(AudioEngineTest, CaptureSettingsCarryTheTransmitAttenuationIntoTheMixer) {
  EXPECT_EQ(engine_->capture_settings(), settings::Dsp{});
  settings::Dsp dsp{.noise_suppression = true,
          .automatic_gain = false,
          .gain = 2.0f,
          .voice_activation_threshold_db = -40.0f,
          .tx_attenuation = true,
          .tx_attenuation_db = -90.0f};
  engine_->apply_dsp(dsp);
  EXPECT_EQ(engine_->capture_settings(), dsp);
  {
    std::lock_guard lock(engine_->mixer()->lock);
    EXPECT_EQ(engine_->mixer()->mixer.tx_attenuation_db(), -60.0f);
  }
  engine_->set_tx_attenuation(false, -6.0f);
  std::lock_guard lock(engine_->mixer()->lock);
  EXPECT_EQ(engine_->mixer()->mixer.tx_attenuation_db(), std::nullopt);
}

TEST_F(AudioEngineTest, VoiceStateReachesEverySubscriber) {
  auto first = engine_->subscribe_voice_state();
  auto second = engine_->subscribe_voice_state();
  settings::VoiceState update{bus(3), "CONNECTED", {}};
  engine_->send_voice_state(update);
  EXPECT_EQ(first.try_recv(), BroadcastItem<settings::VoiceState>(update));
  EXPECT_EQ(second.try_recv(), BroadcastItem<settings::VoiceState>(update));
}

TEST_F(AudioEngineTest, MixingControlsReachTheMixer) {
  engine_->apply_bus_settings(bus(1), settings::BusSettings{.gain = 3});
  engine_->apply_participant_volumes({{"alice", 0.5f}, {"bob", 5.0f}});
  engine_->apply_participant_volume("alice", 1.0f);
  engine_->play_network_change_cue();
  engine_->set_deafen(true);
  settings::MixerDiagnostics diagnostics = engine_->collect_mixer_diagnostics();
  EXPECT_EQ(diagnostics.streams, 1u);
  EXPECT_TRUE(diagnostics.deafen);
  std::lock_guard lock(engine_->mixer()->lock);
  const Mixer& mixer = engine_->mixer()->mixer;
  EXPECT_EQ(mixer.bus_settings(bus(1))->gain, 3.0f);
  EXPECT_EQ(mixer.participant_volume("alice"), std::nullopt);
  EXPECT_EQ(mixer.participant_volume("bob"), 2.0f);
}

}  // namespace
}  // namespace nubrel::audio_engine
