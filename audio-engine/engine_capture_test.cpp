#include "audio-engine/detail/engine_capture.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cmath>

#include "audio-engine/detail/mixer.h"
#include "audio-engine/testing/test_networks.h"
#include "platform/livekit/testing/fake_room_client.h"

namespace nubrel::audio_engine {
namespace {

using platform::livekit::testing::FakeAudioSource;
using platform::livekit::testing::FakeLocalAudioTrack;
using platform::livekit::testing::FakeRoom;

using testing::kNetworkA;
using testing::kNetworkB;

struct FakeMicrophone {
  std::shared_ptr<FakeRoom> room;
  std::shared_ptr<FakeAudioSource> source;
  std::shared_ptr<FakeLocalAudioTrack> track;
};

class EngineCaptureTest : public ::testing::Test {
 protected:
  EngineCaptureTest() : io_thread([this] { io.run(); }) {
    for (const auto& network : {kNetworkA, kNetworkB}) {
      FakeMicrophone& mic = microphones[network];
      mic.room = std::make_shared<FakeRoom>(io.get_executor(), "ws://127.0.0.1:7880", "token",
                                            platform::livekit::RoomOptions{}, platform::livekit::Participant{});
      mic.source = std::make_shared<FakeAudioSource>(platform::livekit::AudioSourceOptions{});
      mic.track = std::make_shared<FakeLocalAudioTrack>("microphone", mic.source);
      (void)mic.track->set_muted(true);
      sessions->sessions[network] = {{mic.source, mic.track}, mic.room};
    }
    threads = start_engine_capture(engine, sessions, queue, io.get_executor(),
                                   [] { return std::unique_ptr<NoiseSuppressor>(); });
  }

  ~EngineCaptureTest() override {
    if (threads.pump.joinable()) stop_pump();
    engine.reset();
    if (threads.gate.joinable()) threads.gate.join();
    work.reset();
    io_thread.join();
  }

  void push_frames(int count, std::int16_t value = 2000) {
    CaptureFrame frame;
    frame.fill(value);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(queue->try_push(frame));
  }

  // Lets the pump finish every queued frame.
  void stop_pump() {
    queue->close();
    threads.pump.join();
  }

  template <class Condition>
  static bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work =
      boost::asio::make_work_guard(io);
  std::thread io_thread;
  std::shared_ptr<AudioEngine> engine = create_audio_engine();
  std::shared_ptr<GuardedSessions> sessions = std::make_shared<GuardedSessions>();
  std::shared_ptr<CaptureQueue> queue = std::make_shared<CaptureQueue>();
  std::map<Uuid, FakeMicrophone> microphones;
  CaptureThreads threads;
};

TEST_F(EngineCaptureTest, PushToTalkSendsIntoTheTargetRoomAndUnmutesOnlyItsTrack) {
  engine->set_ptt_target(TransmitTarget::to(kNetworkA));
  push_frames(5);
  stop_pump();

  // The pump hands frames on without waiting for the room to take them.
  auto& source = *microphones[kNetworkA].source;
  EXPECT_TRUE(eventually([&] { return source.captured().size() >= 5; }));
  const auto sent = source.captured();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].samples.size(), kCaptureFrameSamples);
  EXPECT_EQ(sent[0].sample_rate, 48000);
  EXPECT_EQ(sent[0].channels, 1);
  EXPECT_TRUE(microphones[kNetworkB].source->captured().empty());
  EXPECT_EQ(engine->current_transmit_state(), TransmitTarget::to(kNetworkA));
  EXPECT_TRUE(eventually([&] {
    return !microphones[kNetworkA].track->muted() && microphones[kNetworkB].track->muted();
  }));

  engine->set_ptt_target(TransmitTarget::none());
  EXPECT_TRUE(eventually([&] { return microphones[kNetworkA].track->muted(); }));
}

// The engine's owner lets its threads go while the engine and the queue still live: each must end
// on its stop, not wait for the engine or the queue to go.
TEST_F(EngineCaptureTest, BothThreadsEndWhenTheirOwnerLetsThemGo) {
  threads = {};
  engine->set_ptt_target(TransmitTarget::to(kNetworkA));
  push_frames(3);
  EXPECT_TRUE(microphones[kNetworkA].source->captured().empty());
  EXPECT_TRUE(microphones[kNetworkA].track->muted());
}

TEST_F(EngineCaptureTest, ReconnectingRoomGetsNothingAndTheStateIsClear) {
  microphones[kNetworkA].room->set_connection_state(platform::livekit::ConnectionState::reconnecting);
  engine->set_ptt_target(TransmitTarget::to(kNetworkA));
  push_frames(3);
  stop_pump();
  EXPECT_TRUE(microphones[kNetworkA].source->captured().empty());
  EXPECT_EQ(engine->current_transmit_state(), TransmitTarget::none());
}

TEST_F(EngineCaptureTest, MicrophoneTestHearsTheFrameAndTheLevelIsReported) {
  engine->input_alive = true;
  engine->output_alive = true;
  ASSERT_TRUE(engine->set_microphone_monitor(true).ok());
  push_frames(2, 3277);
  stop_pump();

  {
    std::lock_guard lock(engine->mixer()->lock);
    EXPECT_NE(engine->mixer()->mixer.source(MICROPHONE_MONITOR_BUS, "microphone-monitor"), nullptr);
  }
  const CaptureLevel level = engine->capture_level();
  EXPECT_TRUE(level.active);
  EXPECT_NEAR(level.dbfs, 20 * std::log10(3277.0 / 32768.0), 0.01);
}

// The member is told which of them is missing.
TEST_F(EngineCaptureTest, TransmitNeedsARoomAPublishedMicrophoneARunningInputAndNoMute) {
  sessions->sessions[kNetworkB].microphone = {};
  auto refusal = [&](const Uuid& network) {
    const Status allowed = may_transmit_on(*engine, *sessions, network);
    return allowed.ok() ? std::string("allowed") : allowed.error().text();
  };
  EXPECT_EQ(refusal(kNetworkA), "microphone_unavailable");
  engine->input_alive = true;
  EXPECT_EQ(refusal(kNetworkA), "allowed");
  EXPECT_EQ(refusal(kNetworkB), "tx_denied");
  EXPECT_EQ(refusal(Uuid{{9}}), "room_not_connected");
  microphones[kNetworkA].room->set_connection_state(platform::livekit::ConnectionState::reconnecting);
  EXPECT_EQ(refusal(kNetworkA), "room_not_connected") << "a room coming back carries no voice";
  microphones[kNetworkA].room->set_connection_state(platform::livekit::ConnectionState::connected);
  engine->set_microphone_muted(true);
  EXPECT_EQ(refusal(kNetworkA), "microphone_muted");
  EXPECT_EQ(refusal(kNetworkB), "tx_denied") << "no transmit right says so first";
}

TEST_F(EngineCaptureTest, PumpEndsAtTheFirstFrameOnceTheEngineIsGone) {
  engine.reset();
  push_frames(1);
  threads.pump.join();
}

}  // namespace
}  // namespace nubrel::audio_engine
