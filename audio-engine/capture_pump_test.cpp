#include "audio-engine/detail/capture_pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "audio-engine/detail/capture_gain.h"
#include "audio-engine/testing/fake_capture_engine.h"
#include "audio-engine/testing/scripted_suppressor.h"
#include "audio-engine/testing/test_networks.h"

namespace nubrel::audio_engine {
namespace {

using testing::FakeCaptureEngine;
using testing::ScriptedSuppressor;

using testing::kNetworkA;
using testing::kNetworkB;

CaptureFrame loud_frame(std::int16_t value = 3000) {
  CaptureFrame frame;
  frame.fill(value);
  return frame;
}

// The frame as the pump sends it with the gain stage left neutral.
CaptureFrame processed(CaptureFrame frame) {
  float agc = 1.0f;
  settings::Dsp neutral;
  neutral.automatic_gain = false;
  process_capture_gain(agc, neutral, frame);
  return frame;
}

class CapturePumpTest : public ::testing::Test {
 protected:
  CapturePumpTest() {
    engine.settings.automatic_gain = false;
    engine.sessions[kNetworkA];
    engine.sessions[kNetworkB];
  }

  void use_probabilities(std::vector<float> probabilities) {
    pump = CapturePump(std::make_unique<ScriptedSuppressor>(std::move(probabilities), &calls));
  }

  // Runs one frame whose samples all hold `value`.
  void feed(std::int16_t value = 3000) {
    CaptureFrame frame = loud_frame(value);
    pump.on_frame(engine, frame);
  }

  FakeCaptureEngine engine;
  int calls = 0;
  CapturePump pump{nullptr};
};

TEST_F(CapturePumpTest, VoiceActivationSendsThePreRollBeforeTheFirstLiveFrame) {
  use_probabilities({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,
                     0.9f});
  engine.voice_activation = TransmitTarget::to(kNetworkA);
  for (std::int16_t i = 1; i <= 14; ++i) feed(static_cast<std::int16_t>(1000 + i));

  // Frames 13 and 14 are voiced but speech starts only at the third voiced frame.
  EXPECT_TRUE(engine.sent_to(kNetworkA).empty());
  EXPECT_EQ(pump.pre_roll_frames(), 10u);
  feed(1015);
  const std::vector<CaptureFrame>& sent = engine.sent_to(kNetworkA);
  ASSERT_EQ(sent.size(), 11u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i], processed(loud_frame(static_cast<std::int16_t>(1005 + i)))) << i;
  }
  EXPECT_EQ(engine.published.back(), TransmitTarget::to(kNetworkA));
  feed(1016);
  EXPECT_EQ(engine.sent_to(kNetworkA).size(), 12u);
  EXPECT_TRUE(engine.sent_to(kNetworkB).empty());
}

TEST_F(CapturePumpTest, PushToTalkNeverSendsThePreRollAndWinsOverVoiceActivation) {
  use_probabilities({0.1f, 0.1f, 0.1f, 0.9f});
  engine.voice_activation = TransmitTarget::to(kNetworkB);
  feed(1001);
  feed(1002);
  feed(1003);
  engine.ptt = TransmitTarget::to(kNetworkA);
  for (int i = 0; i < 5; ++i) feed(2000);

  EXPECT_EQ(engine.sent_to(kNetworkA).size(), 5u);
  EXPECT_EQ(engine.sent_to(kNetworkA).front(), processed(loud_frame(2000)));
  EXPECT_TRUE(engine.sent_to(kNetworkB).empty());
  EXPECT_TRUE(pump.voice_active());
  EXPECT_EQ(pump.pre_roll_frames(), 0u);
}

TEST_F(CapturePumpTest, NothingIsSentToARoomThatIsNotReady) {
  engine.sessions[kNetworkA].connected = false;
  engine.sessions[kNetworkB].track = nullptr;
  for (const auto& network : {kNetworkA, kNetworkB}) {
    engine.ptt = TransmitTarget::to(network);
    feed();
    EXPECT_TRUE(engine.sent_to(network).empty());
    EXPECT_FALSE(engine.current.present);
  }
}

TEST_F(CapturePumpTest, MuteSendsNothingLeavesThePreRollAndStillFeedsTheMonitor) {
  use_probabilities({0.1f});
  engine.voice_activation = TransmitTarget::to(kNetworkA);
  engine.monitor = true;
  feed();
  feed();
  engine.muted = true;
  engine.ptt = TransmitTarget::to(kNetworkA);
  feed();

  EXPECT_TRUE(engine.sent_to(kNetworkA).empty());
  EXPECT_EQ(engine.published.back(), TransmitTarget::none());
  EXPECT_EQ(pump.pre_roll_frames(), 2u);
  EXPECT_EQ(engine.monitored.size(), 3u);
}

TEST_F(CapturePumpTest, LevelIsMeasuredBeforeSuppressionWhichReplacesTheFrameOnlyWhenOn) {
  struct Case {
    const char* name;
    bool noise_suppression;
    bool voice_activation;
    int suppressor_calls;
    std::int16_t sent_value;  // the scripted suppressor halves a frame it replaces
  };
  const Case cases[] = {
      {"suppression on", true, false, 1, 1000},
      {"voice activation only asks for the probability", false, true, 1, 2000},
      {"neither", false, false, 0, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    use_probabilities({0.0f});
    engine.settings.noise_suppression = c.noise_suppression;
    engine.voice_activation = c.voice_activation ? TransmitTarget::to(kNetworkB)
                                                 : TransmitTarget::none();
    engine.ptt = TransmitTarget::to(kNetworkA);
    engine.sent_to(kNetworkA).clear();
    feed(2000);
    EXPECT_EQ(calls, c.suppressor_calls);
    EXPECT_TRUE(engine.level_valid);
    EXPECT_NEAR(engine.level_db, 20 * std::log10(2000.0 / 32768.0), 0.01);
    ASSERT_EQ(engine.sent_to(kNetworkA).size(), 1u);
    EXPECT_EQ(engine.sent_to(kNetworkA)[0], processed(loud_frame(c.sent_value)));
  }
}

TEST_F(CapturePumpTest, SuppressionRunsOnlyWhileSomethingConsumesIt) {
  struct Case {
    const char* name;
    bool room;
    bool monitor;
    bool voice_activation;
    int suppressor_calls;
  };
  const Case cases[] = {
      {"no room, no monitor, no voice activation", false, false, false, 0},
      {"a room's microphone", true, false, false, 1},
      {"the microphone test", false, true, false, 1},
      {"voice activation", false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCaptureEngine idle;
    idle.settings.noise_suppression = true;
    if (c.room) idle.sessions[kNetworkA];
    idle.monitor = c.monitor;
    if (c.voice_activation) idle.voice_activation = TransmitTarget::to(kNetworkA);
    calls = 0;
    use_probabilities({0.0f});
    CaptureFrame frame = loud_frame(2000);
    pump.on_frame(idle, frame);
    EXPECT_EQ(calls, c.suppressor_calls);
    EXPECT_TRUE(idle.level_valid);
  }
}

TEST_F(CapturePumpTest, TimeoutAndNetworkChangeRestartDetection) {
  use_probabilities({0.9f});
  engine.voice_activation = TransmitTarget::to(kNetworkA);
  feed();
  feed();
  feed();
  ASSERT_TRUE(pump.voice_active());

  pump.on_timeout(&engine);
  EXPECT_FALSE(pump.voice_active());
  EXPECT_FALSE(engine.level_valid);
  EXPECT_EQ(engine.level_db, -100.0f);
  EXPECT_EQ(engine.published.back(), TransmitTarget::none());

  feed();
  feed();
  engine.voice_activation = TransmitTarget::to(kNetworkB);
  feed();
  feed();
  EXPECT_FALSE(pump.voice_active());
  EXPECT_EQ(pump.pre_roll_frames(), 2u);
  feed();
  EXPECT_TRUE(pump.voice_active());
  EXPECT_EQ(engine.sent_to(kNetworkB).size(), 3u);
}

TEST_F(CapturePumpTest, NoPreRollWithoutVoiceActivation) {
  feed();
  feed();
  EXPECT_EQ(pump.pre_roll_frames(), 0u);
  EXPECT_EQ(engine.published, std::vector<TransmitTarget>(2, TransmitTarget::none()));
}

TEST_F(CapturePumpTest, PumpsQueuedFramesAndEndsWhenTheQueueCloses) {
  auto shared = std::make_shared<FakeCaptureEngine>();
  shared->sessions[kNetworkA];
  shared->ptt = TransmitTarget::to(kNetworkA);
  auto queue = std::make_shared<CaptureQueue>();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue->try_push(loud_frame()));
  queue->close();
  run_capture_pump(shared, *queue, nullptr);
  EXPECT_EQ(shared->sent_to(kNetworkA).size(), 3u);
}

TEST_F(CapturePumpTest, ThreadEndsAtTheFirstFrameAfterTheEngineIsGone) {
  auto shared = std::make_shared<FakeCaptureEngine>();
  auto queue = std::make_shared<CaptureQueue>();
  std::thread pump_thread([&, weak = std::weak_ptr<FakeCaptureEngine>(shared)] {
    run_capture_pump(weak, *queue, nullptr);
  });
  shared.reset();
  ASSERT_TRUE(queue->try_push(loud_frame()));
  pump_thread.join();
}

// Counts, across threads, what the pump reports: its levels with a frame, and its time-outs.
class CountingEngine final : public CaptureEngine {
 public:
  settings::Dsp capture_settings() override { return {}; }
  TransmitTarget voice_activation_network() override { return {}; }
  TransmitTarget ptt_target() override { return {}; }
  bool microphone_muted() override { return false; }
  bool microphone_monitor() override { return false; }
  void feed_microphone_monitor(std::span<const std::int16_t>) override {}
  void set_capture_level(bool valid, float) override { ++(valid ? frames : time_outs); }
  TransmitTarget current_transmit_state() override { return {}; }
  void publish_transmit_state(const TransmitTarget&) override {}
  bool microphone_ready(const Uuid&) override { return false; }
  std::shared_ptr<MicrophoneSource> microphone_source(const Uuid&) override { return nullptr; }
  std::vector<NetworkMicrophoneTrack> microphone_tracks() override { return {}; }

  std::atomic<int> frames{0};
  std::atomic<int> time_outs{0};
};

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A closed microphone must not wake the pump ten times a second.
TEST(CapturePumpThread, AfterOneTimeOutThePumpSleepsUntilAFrameOrAStop) {
  auto engine = std::make_shared<CountingEngine>();
  CaptureQueue queue;
  std::atomic<bool> ended{false};
  std::jthread pump([&](std::stop_token stop) {
    run_capture_pump(engine, queue, nullptr, stop);
    ended = true;
  });
  ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return engine->time_outs == 1; }));
  EXPECT_FALSE(within(std::chrono::milliseconds(500), [&] { return engine->time_outs > 1; }));
  ASSERT_TRUE(queue.try_push(loud_frame()));
  ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return engine->frames == 1; }));
  ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return engine->time_outs == 2; }))
      << "frames stopped again";
  pump.request_stop();
  EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return ended.load(); }));
  EXPECT_TRUE(queue.try_push(loud_frame())) << "the stop leaves the queue open";
}

TEST_F(CapturePumpTest, GateUnmutesOnlyTheTransmittedNetwork) {
  apply_microphone_gate(engine, TransmitTarget::to(kNetworkB));
  EXPECT_TRUE(engine.sessions[kNetworkA].track->muted);
  EXPECT_FALSE(engine.sessions[kNetworkB].track->muted);
  apply_microphone_gate(engine, TransmitTarget::none());
  EXPECT_TRUE(engine.sessions[kNetworkA].track->muted);
  EXPECT_TRUE(engine.sessions[kNetworkB].track->muted);
}

}  // namespace
}  // namespace nubrel::audio_engine
