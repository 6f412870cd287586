// Two room clients of ours in one room of the local livekit-server.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/livekit/testing/room_fixture.h"
#include "platform/livekit/testing/room_waits.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::platform::livekit::testing {
namespace {

using namespace std::chrono_literals;
using namespace boost::asio::experimental::awaitable_operators;

bool has_outbound_audio(const std::vector<StatsEntry>& entries) {
  return std::ranges::any_of(entries, [](const StatsEntry& entry) {
    const auto* out = std::get_if<OutboundRtpStats>(&entry);
    return out && out->kind == "audio" && out->packets_sent > 0;
  });
}

bool has_inbound_audio(const std::vector<StatsEntry>& entries) {
  return std::ranges::any_of(entries, [](const StatsEntry& entry) {
    const auto* in = std::get_if<InboundRtpStats>(&entry);
    return in && in->kind == "audio" && in->packets_received > 0;
  });
}

using LivekitRoom = RoomFixture;

TEST_F(LivekitRoom, ATonePublishedByOneClientReachesTheOtherUntilMuted) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);
  EXPECT_EQ(alice->connection_state(), ConnectionState::connected);
  EXPECT_EQ(alice->local_participant().identity, "alice");

  auto microphone = publish_microphone(*alice_client, *alice, "microphone");
  ASSERT_TRUE(microphone.track);
  EXPECT_EQ(microphone.publication.name, "microphone");
  EXPECT_EQ(microphone.publication.source, TrackSource::microphone);
  EXPECT_EQ(microphone.track->sid(), microphone.publication.track_sid);
  ASSERT_EQ(alice->local_publications().size(), 1u);
  play_tone(microphone.source, 440);

  auto track = run(wait_for_audio_track(*bob, "alice", 10s));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->sid(), microphone.publication.track_sid);
  const auto remote = bob->remote_participants();
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0], (Participant{"alice", "alice name"}));

  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  const auto heard = run(collect_audio(**stream, 1000ms, 1000, 10s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);

  auto alice_stats = run(alice->session_stats());
  auto bob_stats = run(bob->session_stats());
  ASSERT_TRUE(alice_stats.ok() && bob_stats.ok());
  // One peer connection may carry both directions, so an entry can sit in either list.
  EXPECT_TRUE(has_outbound_audio(alice_stats->publisher) || has_outbound_audio(alice_stats->subscriber));
  EXPECT_TRUE(has_inbound_audio(bob_stats->publisher) || has_inbound_audio(bob_stats->subscriber));

  ASSERT_TRUE(microphone.track->set_muted(true).ok());
  EXPECT_TRUE(microphone.track->muted());
  run(collect_audio(**stream, 500ms, 0, 2s));  // what was on its way before the mute
  const auto after_mute = run(collect_audio(**stream, 500ms, 0, 2s));
  EXPECT_LT(peak(after_mute), 300);
}

// An unmute right after a muted publish waits for the publication's first subscriber; a listener
// who comes only later must still release it.
TEST_F(LivekitRoom, AnUnmuteRightAfterAMutedPublishIsHeardByAListenerWhoComesLater) {
  auto alice_client = make_client();
  auto alice = join(*alice_client, "alice", room_name);
  ASSERT_TRUE(alice);
  auto source = alice_client->create_audio_source({});
  ASSERT_TRUE(source.ok());
  auto track = alice_client->create_audio_track("microphone", *source);
  ASSERT_TRUE(track.ok());
  ASSERT_TRUE((*track)->set_muted(true).ok());
  ASSERT_TRUE(run(alice->publish_track(*track, PublishOptions{})).ok());
  ASSERT_TRUE((*track)->set_muted(false).ok());
  EXPECT_FALSE((*track)->muted());
  play_tone(*source, 440);

  auto bob_client = make_client();
  auto bob = join(*bob_client, "bob", room_name);
  ASSERT_TRUE(bob);
  auto remote = run(wait_for_audio_track(*bob, "alice", 10s));
  ASSERT_TRUE(remote);
  auto stream = remote->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  const auto heard = run(collect_audio(**stream, 1000ms, 1000, 10s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
}

TEST_F(LivekitRoom, OtherMembersNamesComeWithoutControlsOrBidiOverrides) {
  auto bob_client = make_client();
  auto bob = join(*bob_client, "bob", room_name);
  ASSERT_TRUE(bob);
  auto mallory_client = make_client();
  auto mallory =
      run(mallory_client->connect(server.url, server.join_token("mallory", room_name, "\u202Emallory\x1B[2J\u2066")));
  ASSERT_TRUE(mallory.ok()) << mallory.error().text();
  const Participant shown{"mallory", "mallory[2J"};

  auto joined = run(wait_for_event(
      *bob, [](const RoomEvent& e) { return std::holds_alternative<events::ParticipantJoined>(e); }, 10s));
  ASSERT_TRUE(joined);
  EXPECT_EQ(std::get<events::ParticipantJoined>(*joined).participant, shown);
  EXPECT_EQ(bob->remote_participants(), std::vector<Participant>{shown});

  auto carol_client = make_client();
  auto carol = join(*carol_client, "carol", room_name);
  ASSERT_TRUE(carol);
  auto present = carol->remote_participants();
  EXPECT_NE(std::find(present.begin(), present.end(), shown), present.end()) << "already there when carol came";
}

TEST_F(LivekitRoom, ARemovalByTheServerEndsTheRoomForTheRemovedAndIsALeaveForTheOthers) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);

  ASSERT_TRUE(server.remove_participant(room_name, "alice").ok());

  auto left = run(wait_for_event(
      *bob,
      [](const RoomEvent& e) {
        const auto* gone = std::get_if<events::ParticipantLeft>(&e);
        return gone && gone->identity == "alice";
      },
      10s));
  EXPECT_TRUE(left);
  auto disconnected = run(wait_for_event(
      *alice, [](const RoomEvent& e) { return std::holds_alternative<events::Disconnected>(e); }, 10s));
  ASSERT_TRUE(disconnected);
  EXPECT_EQ(std::get<events::Disconnected>(*disconnected).reason, "participant_removed");
  EXPECT_EQ(alice->connection_state(), ConnectionState::disconnected);
  EXPECT_EQ(run(alice->next_event()).error(), "room_events_ended");
  EXPECT_TRUE(bob->remote_participants().empty());
  EXPECT_EQ(bob->connection_state(), ConnectionState::connected);
}

TEST_F(LivekitRoom, ARefusedTokenFailsTheConnectionWithoutReachingStandardError) {
  auto client = make_client();
  LivekitServer wrong_secret = server;
  wrong_secret.secret = "not-the-secret";
  const auto token = wrong_secret.join_token("mallory", room_name);
  ::testing::internal::CaptureStderr();
  auto joined = run(client->connect(server.url, token));
  const auto diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(joined.ok());
  EXPECT_EQ(joined.error(), "room_connect_failed");
  EXPECT_EQ(diagnostics.find(token.substr(token.rfind('.') + 1)), std::string::npos) << diagnostics;
  EXPECT_EQ(diagnostics.find(token.substr(0, token.find('.'))), std::string::npos) << diagnostics;
}

TEST_F(LivekitRoom, DisconnectingEndsTheEventsAndLeavesTheRoom) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);
  ASSERT_TRUE(run(alice->disconnect()).ok());
  EXPECT_EQ(alice->connection_state(), ConnectionState::disconnected);
  auto left = run(wait_for_event(
      *bob, [](const RoomEvent& e) { return std::holds_alternative<events::ParticipantLeft>(e); }, 10s));
  EXPECT_TRUE(left);
  EXPECT_TRUE(run(alice->disconnect()).ok());
}

// Frames whose capture the caller gave up on are still read by the library afterwards; their
// buffers must outlive the wait (an ASan build of this test catches a buffer freed early).
Task<int> capture_giving_up(std::shared_ptr<AudioSource> source, int frames) {
  ToneGenerator tone(440);
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  int given_up = 0;
  for (int i = 0; i < frames; ++i) {
    AudioFrame frame{tone.next(480)};
    timer.expires_after(std::chrono::milliseconds(i % 3));
    auto first = co_await (source->capture_frame(std::move(frame)) ||
                           timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
    if (first.index() == 1) ++given_up;
    else EXPECT_TRUE(std::get<0>(first).ok());
  }
  co_return given_up;
}

TEST_F(LivekitRoom, CapturesGivenUpOnDoNotDisturbTheSource) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);
  auto microphone = publish_microphone(*alice_client, *alice, "microphone");
  ASSERT_TRUE(microphone.source);
  EXPECT_GT(run(capture_giving_up(microphone.source, 300)), 0);

  play_tone(microphone.source, 440);
  auto track = run(wait_for_audio_track(*bob, "alice", 10s));
  ASSERT_TRUE(track);
  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  const auto heard = run(collect_audio(**stream, 500ms, 1000, 10s));
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
}

TEST_F(LivekitRoom, ReleasingARoomLeavesIt) {
  auto [alice_client, bob_client, alice, bob] = join_alice_and_bob();
  ASSERT_TRUE(alice && bob);
  alice.reset();
  auto left = run(wait_for_event(
      *bob, [](const RoomEvent& e) { return std::holds_alternative<events::ParticipantLeft>(e); }, 5s));
  EXPECT_TRUE(left);
}

TEST_F(LivekitRoom, AConnectGivenUpLeavesTheRoomItJoinedLate) {
  auto bob_client = make_client();
  auto bob = join(*bob_client, "bob", room_name);
  ASSERT_TRUE(bob);
  auto alice_client = make_client();
  auto given_up = run([](RoomClient& client, std::string url, std::string token) -> Task<bool> {
    boost::asio::steady_timer at_once(co_await boost::asio::this_coro::executor, std::chrono::milliseconds(1));
    RoomOptions options;
    auto first = co_await (client.connect(std::move(url), std::move(token), options) ||
                           at_once.async_wait(boost::asio::use_awaitable_t<Executor>{}));
    co_return first.index() == 1;
  }(*alice_client, server.url, server.join_token("alice", room_name)));
  if (!given_up) GTEST_SKIP() << "the connect finished within a millisecond";

  // However far the join got, alice must not stay in the room.
  auto joined = run(wait_for_event(
      *bob, [](const RoomEvent& e) { return std::holds_alternative<events::ParticipantJoined>(e); }, 10s));
  if (joined) {
    auto left = run(wait_for_event(
        *bob, [](const RoomEvent& e) { return std::holds_alternative<events::ParticipantLeft>(e); }, 10s));
    EXPECT_TRUE(left) << "the late room was kept";
  }
  EXPECT_TRUE(bob->remote_participants().empty());
}

}  // namespace
}  // namespace nubrel::platform::livekit::testing
