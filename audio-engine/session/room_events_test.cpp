#include "audio-engine/session/room_events.h"

#include <thread>

#include <gtest/gtest.h>

#include "audio-engine/detail/mixer.h"
#include "audio-engine/session/testing/voice_fixture.h"

namespace nubrel::audio_engine::session {
namespace {

using testing::network_id;
using platform::livekit::testing::FakeRemoteAudioTrack;
namespace lk = platform::livekit;
namespace ev = platform::livekit::events;

const Uuid kNetwork = network_id(1);

class RoomEvents : public testing::VoiceFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(join(kNetwork).ok());
    (void)drain_states();
  }

  std::shared_ptr<FakeRemoteAudioTrack> subscribe(const std::string& identity, const std::string& name,
                                                  const std::string& sid) {
    auto track = std::make_shared<FakeRemoteAudioTrack>(pool.get_executor(), sid);
    latest_room()->push_event(ev::TrackSubscribed{{identity, name}, sid, lk::TrackKind::audio, track});
    return track;
  }

  std::shared_ptr<platform::livekit::testing::FakeRoom> latest_room() { return room(rooms->rooms().size() - 1); }

  static lk::AudioFrame frame(std::int16_t level) { return lk::AudioFrame{std::vector<std::int16_t>(480, level)}; }

  bool source_playing(const std::string& key) {
    std::lock_guard lock(voice->engine->mixer()->lock);
    return voice->engine->mixer()->mixer.source(kNetwork, key) != nullptr;
  }

  std::optional<std::vector<std::string>> next_speakers() {
    auto update = next_state();
    if (!update || update->state != "CONNECTED") return std::nullopt;
    return update->speakers;
  }
};

TEST_F(RoomEvents, ARemoteTrackPlaysOnTheNetworksBusAndNamesItsSpeaker) {
  auto track = subscribe("alice-id", "Alice", "TR_1");
  track->stream->push_frame(frame(1000));
  EXPECT_EQ(next_speakers(), (std::vector<std::string>{"Alice"}));
  EXPECT_TRUE(source_playing("alice-id:TR_1"));
  EXPECT_EQ(track->opened(), (std::vector<std::pair<int, int>>{{48000, 1}}));

  track->stream->end();
  EXPECT_EQ(next_speakers(), std::vector<std::string>{});
  EXPECT_TRUE(eventually([&] { return !source_playing("alice-id:TR_1"); }));
}

TEST_F(RoomEvents, ANamelessParticipantIsShownByIdentity) {
  auto track = subscribe("bob-id", "", "TR_1");
  track->stream->push_frame(frame(-161));
  EXPECT_EQ(next_speakers(), (std::vector<std::string>{"bob-id"}));
}

TEST_F(RoomEvents, ASecondTrackReplacesTheFirstAndStaleEventsLeaveItPlaying) {
  auto first = subscribe("alice-id", "Alice", "TR_1");
  first->stream->push_frame(frame(1000));
  ASSERT_EQ(next_speakers(), (std::vector<std::string>{"Alice"}));

  auto second = subscribe("alice-id", "Alice", "TR_2");
  second->stream->push_frame(frame(1000));
  ASSERT_TRUE(eventually([&] { return source_playing("alice-id:TR_2"); }));
  EXPECT_FALSE(source_playing("alice-id:TR_1"));

  room()->push_event(ev::TrackUnpublished{"alice-id", "TR_1"});
  room()->push_event(ev::TrackUnsubscribed{"alice-id", "TR_1"});
  room()->push_event(ev::Reconnecting{});
  // The replacement kept the speaker, and the stale events removed nothing before the marker.
  auto marker = next_state();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->state, "RECONNECTING");
  EXPECT_TRUE(source_playing("alice-id:TR_2"));

  room()->push_event(ev::TrackUnpublished{"alice-id", "TR_2"});
  EXPECT_EQ(next_speakers(), std::vector<std::string>{});
  EXPECT_TRUE(eventually([&] { return !source_playing("alice-id:TR_2"); }));
}

TEST_F(RoomEvents, AParticipantLeavingTakesItsSourceAndSpeakerAlong) {
  auto track = subscribe("alice-id", "Alice", "TR_1");
  track->stream->push_frame(frame(1000));
  ASSERT_EQ(next_speakers(), (std::vector<std::string>{"Alice"}));

  room()->push_event(ev::ParticipantLeft{"alice-id"});
  EXPECT_EQ(next_speakers(), std::vector<std::string>{});
  EXPECT_TRUE(eventually([&] { return !source_playing("alice-id:TR_1"); }));

  // Nobody was speaking any more: a second departure announces nothing.
  room()->push_event(ev::ParticipantLeft{"carol-id"});
  room()->push_event(ev::Reconnecting{});
  auto update = next_state();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->state, "RECONNECTING");
}

// The pump runs on another thread than the loop: a frame it already holds when its participant
// leaves must neither bring the source back nor name the speaker again.
TEST_F(RoomEvents, AFrameInFlightWhenItsParticipantLeavesBringsNothingBack) {
  for (int round = 0; round < 10; ++round) {
    const std::string identity = "peer-" + std::to_string(round);
    const std::string sid = "TR_" + std::to_string(round);
    auto track = subscribe(identity, identity, sid);
    track->stream->push_frame(frame(1000));
    ASSERT_EQ(next_speakers(), (std::vector<std::string>{identity}));
    {
      std::lock_guard lock(voice->engine->mixer()->lock);
      track->stream->push_frame(frame(1000));
      // The pump takes the frame and waits for the mixer; then the departure waits for it too.
      std::this_thread::sleep_for(20ms);
      room()->push_event(ev::ParticipantLeft{identity});
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(next_speakers(), std::vector<std::string>{}) << identity;
    room()->push_event(ev::Reconnecting{});
    auto marker = next_state();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->state, "RECONNECTING") << identity << " was named again";
    EXPECT_FALSE(source_playing(identity + ":" + sid)) << identity << " plays on after leaving";
  }
}

TEST_F(RoomEvents, VideoSubscriptionsAreIgnored) {
  auto video = std::make_shared<FakeRemoteAudioTrack>(pool.get_executor(), "TR_V");
  room()->push_event(ev::TrackSubscribed{{"alice-id", "Alice"}, "TR_V", lk::TrackKind::video, video});
  room()->push_event(ev::Reconnecting{});
  ASSERT_TRUE(next_state());
  EXPECT_TRUE(video->opened().empty());
}

TEST_F(RoomEvents, ConnectionChangesBecomeVoiceStates) {
  room()->push_event(ev::Reconnecting{});
  room()->push_event(ev::Reconnected{});
  auto reconnecting = next_state();
  auto reconnected = next_state();
  ASSERT_TRUE(reconnecting && reconnected);
  EXPECT_EQ(*reconnecting, (settings::VoiceState{kNetwork, "RECONNECTING", {}}));
  EXPECT_EQ(*reconnected, (settings::VoiceState{kNetwork, "CONNECTED", {}}));
}

TEST_F(RoomEvents, ADisconnectionEndsTransmissionOnlyToItsOwnNetwork) {
  struct Case {
    const char* name;
    TransmitTarget transmitting;
    TransmitTarget after;
  };
  const Uuid other = network_id(2);
  const Case cases[] = {
      {"transmitting to this network", TransmitTarget::to(kNetwork), TransmitTarget::none()},
      {"transmitting elsewhere", TransmitTarget::to(other), TransmitTarget::to(other)},
      {"not transmitting", TransmitTarget::none(), TransmitTarget::none()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(join(kNetwork).ok());
    (void)drain_states();
    auto track = subscribe("alice-id", "Alice", "TR_1");
    track->stream->push_frame(frame(0));
    ASSERT_TRUE(eventually([&] { return source_playing("alice-id:TR_1"); }));
    voice->engine->set_ptt_target(c.transmitting);

    latest_room()->push_event(ev::Disconnected{"server_shutdown"});
    auto update = next_state();
    ASSERT_TRUE(update);
    EXPECT_EQ(*update, (settings::VoiceState{kNetwork, "DISCONNECTED", {}}));
    EXPECT_EQ(voice->engine->current_transmit_state(), c.after);
    EXPECT_TRUE(eventually([&] { return !source_playing("alice-id:TR_1"); }));
  }
}

TEST(Speaking, StartsAtAPeakOf161) {
  struct Case {
    std::vector<std::int16_t> samples;
    bool speaking;
  };
  const Case cases[] = {
      {std::vector<std::int16_t>(480, 0), false},  {std::vector<std::int16_t>(480, 160), false},
      {std::vector<std::int16_t>(480, -160), false}, {{0, 0, 161}, true},
      {{0, -161, 0}, true},                          {{-32768}, true},
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_speaking(c.samples), c.speaking) << ::testing::PrintToString(c.samples);
}

}  // namespace
}  // namespace nubrel::audio_engine::session
