// The capture path sending into a room of the local livekit-server, heard by a second client.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio-engine/detail/engine_capture.h"
#include "audio-engine/testing/tone_capture.h"
#include "platform/livekit/testing/room_fixture.h"
#include "platform/livekit/testing/room_waits.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
using platform::livekit::testing::collect_audio;
using platform::livekit::testing::peak;
using platform::livekit::testing::tone_prominence;
using platform::livekit::testing::ToneGenerator;
using platform::livekit::testing::wait_for_audio_track;
using testing::RunningCapture;
using testing::TonePlayer;

const Uuid kNetwork{{1}};

using CaptureRoom = platform::livekit::testing::RoomFixture;

TEST_F(CaptureRoom, PushToTalkCarriesTheMicrophoneIntoTheRoomOnlyWhilePressed) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);
  auto microphone = publish_microphone(*alice_client, *alice, "microphone");
  ASSERT_TRUE(microphone.track);
  ASSERT_TRUE(microphone.track->set_muted(true).ok());

  // The room is entered long before the first press: the track is subscribed while muted.
  auto track = run(wait_for_audio_track(*bob, "alice", 10s));
  ASSERT_TRUE(track);
  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());

  auto engine = create_audio_engine();
  auto sessions = std::make_shared<GuardedSessions>();
  sessions->sessions[kNetwork] = {{microphone.source, microphone.track}, alice};
  auto queue = std::make_shared<CaptureQueue>();
  RunningCapture capture(engine, start_engine_capture(engine, sessions, queue, pool.get_executor(),
                                                      [] { return std::unique_ptr<NoiseSuppressor>(); }),
                         queue);
  TonePlayer player(*queue);
  engine->set_ptt_target(TransmitTarget::to(kNetwork));
  const auto heard = run(collect_audio(**stream, 1000ms, 1000, 10s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
  EXPECT_FALSE(microphone.track->muted());

  engine->set_ptt_target(TransmitTarget::none());
  run(collect_audio(**stream, 500ms, 0, 2s));  // what was on its way at the release
  EXPECT_LT(peak(run(collect_audio(**stream, 500ms, 0, 2s))), 300);
  EXPECT_TRUE(microphone.track->muted());
}

}  // namespace
}  // namespace nubrel::audio_engine
