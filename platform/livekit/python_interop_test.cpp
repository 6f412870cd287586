// LiveKit's own Python SDK (from the same wheel) as the peer of our room client.
#include <gtest/gtest.h>

#include "platform/livekit/testing/python_peer.h"
#include "platform/livekit/testing/room_fixture.h"
#include "platform/livekit/testing/room_waits.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::platform::livekit::testing {
namespace {

using namespace std::chrono_literals;

using PythonInterop = RoomFixture;

TEST_F(PythonInterop, ThePythonPeerHearsOurTone) {
  auto peer = PythonPeer::start({"listen", "440", "1"}, server.url, server.join_token("python", room_name));
  ASSERT_TRUE(peer.ok());
  auto joined = peer->next_line(30s);
  ASSERT_TRUE(joined && joined->contains("joined")) << (joined ? joined->dump() : "no output");

  auto client = make_client();
  auto room = join(*client, "nubrel", room_name);
  ASSERT_TRUE(room);
  auto microphone = publish_microphone(*client, *room, "microphone");
  ASSERT_TRUE(microphone.source);
  play_tone(microphone.source, 440);

  auto verdict = peer->next_line(30s);
  ASSERT_TRUE(verdict && verdict->contains("prominence")) << (verdict ? verdict->dump() : "no output");
  EXPECT_GT((*verdict)["prominence"].get<double>(), 100.0) << verdict->dump();
}

TEST_F(PythonInterop, WeHearThePythonPeersTone) {
  auto peer = PythonPeer::start({"tone", "660", "30"}, server.url, server.join_token("python", room_name));
  ASSERT_TRUE(peer.ok());
  auto client = make_client();
  auto room = join(*client, "nubrel", room_name);
  ASSERT_TRUE(room);

  auto track = run(wait_for_audio_track(*room, "python", 30s));
  ASSERT_TRUE(track);
  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  const auto heard = run(collect_audio(**stream, 1000ms, 1000, 10s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  const double heard_660 = tone_prominence(heard, 660);
  const double heard_440 = tone_prominence(heard, 440);
  EXPECT_GT(heard_660, 100.0);
  // Codec leakage lifts the neighbouring 440 Hz bin above the distant reference bins, so it is
  // judged against the peer's tone, not against them.
  EXPECT_GT(heard_660, 50.0 * heard_440) << heard_660 << " vs " << heard_440;
}

}  // namespace
}  // namespace nubrel::platform::livekit::testing
