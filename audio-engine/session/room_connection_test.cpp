#include "audio-engine/session/room_connection.h"

#include <gtest/gtest.h>

#include "audio-engine/session/testing/voice_fixture.h"
#include "base/error_codes.h"
#include "base/guarded.h"
#include "base/timeout.h"

namespace nubrel::audio_engine::session {
namespace {

using testing::network_id;
using RoomConnection = testing::VoiceFixture;
namespace lk = platform::livekit;

std::vector<std::string> states_of(const std::vector<settings::VoiceState>& updates) {
  std::vector<std::string> out;
  for (const auto& u : updates) out.push_back(u.state);
  return out;
}

TEST_F(RoomConnection, JoinPublishesAMutedMicrophoneAndAnnouncesTheRoom) {
  voice->engine->quality_level = 1;
  ASSERT_TRUE(join(network_id(1)).ok());

  ASSERT_EQ(rooms->sources().size(), 1u);
  const auto& options = rooms->sources()[0]->options;
  EXPECT_EQ(options.sample_rate, 48000);
  EXPECT_EQ(options.channels, 1);
  EXPECT_EQ(options.queue_ms, 250);
  EXPECT_FALSE(options.echo_cancellation || options.noise_suppression || options.auto_gain_control);
  ASSERT_EQ(rooms->tracks().size(), 1u);
  EXPECT_EQ(rooms->tracks()[0]->name(), "microphone");
  EXPECT_TRUE(rooms->tracks()[0]->muted());
  ASSERT_EQ(room()->publish_calls().size(), 1u);
  EXPECT_EQ(room()->publish_calls()[0].options.source, lk::TrackSource::microphone);
  EXPECT_TRUE(room()->options.auto_subscribe);

  auto session = session_copy(network_id(1));
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->microphone.source && session->microphone.track);
  EXPECT_TRUE(has_bus(network_id(1)));
  EXPECT_EQ(voice->engine->quality_level.load(), 3u);
  const auto announced = drain_states();
  EXPECT_EQ(states_of(announced), (std::vector<std::string>{"DISCONNECTED", "CONNECTED"}));
  for (const auto& update : announced) EXPECT_EQ(update.network_id, network_id(1));
}

TEST_F(RoomConnection, AReceiveOnlyNetworkGetsARoomWithoutMicrophone) {
  ASSERT_TRUE(join(network_id(1), false).ok());
  EXPECT_TRUE(room()->publish_calls().empty());
  EXPECT_TRUE(rooms->sources().empty());
  auto session = session_copy(network_id(1));
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->microphone.source || session->microphone.track);
}

TEST_F(RoomConnection, TheMicrophoneIsNeededWhileARoomMayCarryIt) {
  const StreamDemand& demand = voice->engine->stream_demand();
  const auto now = std::chrono::steady_clock::now();
  ASSERT_TRUE(join(network_id(1), false).ok());
  EXPECT_FALSE(demand.input_wanted(now)) << "a receive-only room";
  ASSERT_TRUE(join(network_id(2)).ok());
  EXPECT_TRUE(demand.input_wanted(now));
  run(leave_network_room(voice, network_id(2)));
  EXPECT_FALSE(demand.input_wanted(now));
}

TEST_F(RoomConnection, AFailedJoinLeavesTheNetworkWithoutRoomAndSaysSo) {
  struct Case {
    const char* name;
    std::function<void(RoomConnection&)> arrange;
    int rooms_closed;
  };
  const Case cases[] = {
      {"refused connect", [](RoomConnection& t) { t.rooms->fail_connects_with(error(errc::room_connect_failed)); },
       0},
      {"refused publication",
       [](RoomConnection& t) { t.rooms->fail_publications_in_new_rooms_with(error(errc::room_publish_failed)); },
       1},
      {"no room library", [](RoomConnection& t) { t.voice->rooms.reset(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoomConnection& t = *this;
    t.rooms->fail_connects_with(std::nullopt);
    t.rooms->fail_publications_in_new_rooms_with(std::nullopt);
    const std::size_t rooms_before = rooms->rooms().size();
    (void)drain_states();
    c.arrange(t);
    const auto joined = join(network_id(1));
    ASSERT_FALSE(joined.ok());
    EXPECT_EQ(joined.error(), errc::voice_connection_failed);
    EXPECT_FALSE(has_session(network_id(1)));
    EXPECT_FALSE(has_bus(network_id(1)));
    int closed = 0;
    for (std::size_t i = rooms_before; i < rooms->rooms().size(); ++i) closed += room(i)->disconnect_calls();
    EXPECT_EQ(closed, c.rooms_closed);
    ASSERT_TRUE(attempts_ended());
    EXPECT_EQ(states_of(drain_states()), (std::vector<std::string>{"DISCONNECTED", "DISCONNECTED"}))
        << "the old room's leave, then the failure";
  }
}

// The room library retries a connect on its own; a second connect meanwhile would make the
// server evict one join with the other.
TEST_F(RoomConnection, AConnectPastTheLimitIsReportedFailedAndStaysTheNetworksOnlyOneUntilItEnds) {
  voice->connect_limit = 100ms;
  rooms->delay_connects(1500ms);
  auto told = std::make_shared<Guarded<std::optional<Status>>>();
  ASSERT_TRUE(start_room_attempt(voice, RoomPlan{network_id(1), "ws://127.0.0.1:7880", "token", true, {},
                                                 [told](const Status& outcome) { told->replace(outcome); }}));
  ASSERT_TRUE(eventually([&] { return told->copy().has_value(); }));
  ASSERT_FALSE(told->copy()->ok());
  EXPECT_EQ(told->copy()->error(), errc::voice_connection_failed);
  EXPECT_FALSE(has_session(network_id(1)));
  EXPECT_TRUE(room_attempt_running(*voice, network_id(1)));
  EXPECT_FALSE(start_room_attempt(voice, RoomPlan{network_id(1), "ws://127.0.0.1:7880", "token", true, {}, {}}));
  EXPECT_EQ(rooms->connect_calls(), 1);

  ASSERT_TRUE(attempts_ended());
  ASSERT_EQ(rooms->rooms().size(), 1u);
  EXPECT_EQ(room(0)->disconnect_calls(), 1) << "the room that came late was closed, not kept";
  EXPECT_FALSE(has_session(network_id(1)));
  EXPECT_EQ(rooms->abandoned_connects(), 0) << "the connect itself was never given up";

  rooms->delay_connects({});
  EXPECT_TRUE(join(network_id(1)).ok()) << "the next attempt comes once the first has ended";
}

TEST_F(RoomConnection, ANetworkLeftWhileItsRoomConnectsGetsNoRoom) {
  rooms->delay_connects(300ms);
  auto told = std::make_shared<Guarded<std::optional<Status>>>();
  ASSERT_TRUE(start_room_attempt(voice, RoomPlan{network_id(1), "ws://127.0.0.1:7880", "token", true, {},
                                                 [told](const Status& outcome) { told->replace(outcome); }}));
  run(leave_network_room(voice, network_id(1)));
  EXPECT_TRUE(networks_with_rooms(*voice).empty()) << "a later reconcile would leave it again";

  ASSERT_TRUE(attempts_ended());
  ASSERT_EQ(rooms->rooms().size(), 1u);
  EXPECT_EQ(room(0)->disconnect_calls(), 1) << "the room that came after the leave was kept";
  EXPECT_FALSE(has_session(network_id(1)));
  EXPECT_FALSE(has_bus(network_id(1)));
  EXPECT_FALSE(told->copy().has_value()) << "the left network was told of its room";
}

TEST_F(RoomConnection, LeavingWaitsForAHungCloseOnlyUpToTheLimit) {
  voice->close_limit = 100ms;
  ASSERT_TRUE(join(network_id(1)).ok());
  room(0)->hang_disconnects();
  (void)drain_states();

  EXPECT_TRUE(run(with_timeout(10s, leave_network_room(voice, network_id(1))))) << "the leave waited for the close";
  EXPECT_EQ(room(0)->disconnect_calls(), 1);
  EXPECT_FALSE(has_session(network_id(1)));
  EXPECT_FALSE(has_bus(network_id(1)));
  EXPECT_EQ(states_of(drain_states()), std::vector<std::string>{"DISCONNECTED"});
  // The close goes on in the background while the network gets its next room.
  EXPECT_TRUE(join(network_id(1)).ok());
  EXPECT_TRUE(has_session(network_id(1)));
}

TEST_F(RoomConnection, LeavingClearsTheTargetOnlyForTheNetworkTransmittedTo) {
  ASSERT_TRUE(join(network_id(1)).ok());
  ASSERT_TRUE(join(network_id(2)).ok());
  voice->engine->set_ptt_target(TransmitTarget::to(network_id(2)));
  ASSERT_EQ(voice->engine->current_transmit_state(), TransmitTarget::to(network_id(2)));

  run(leave_network_room(voice, network_id(1)));
  EXPECT_EQ(voice->engine->current_transmit_state(), TransmitTarget::to(network_id(2)));
  EXPECT_EQ(room(0)->disconnect_calls(), 1);
  EXPECT_FALSE(has_bus(network_id(1)));
  EXPECT_EQ(voice->engine->quality_level.load(), 3u);

  run(leave_network_room(voice, network_id(2)));
  EXPECT_EQ(voice->engine->current_transmit_state(), TransmitTarget::none());
  EXPECT_EQ(voice->engine->quality_level.load(), 1u);
}

TEST_F(RoomConnection, LeavingANetworkWithoutRoomStillTidiesAndAnnounces) {
  ASSERT_TRUE(join(network_id(1)).ok());
  voice->engine->apply_bus_settings(network_id(2), settings::BusSettings{});
  {
    std::lock_guard lock(voice->stats_cache.lock);
    voice->stats_cache.measurement = StatsMeasurement{std::chrono::steady_clock::now(), {}};
  }
  (void)drain_states();

  run(leave_network_room(voice, network_id(2)));
  EXPECT_FALSE(has_bus(network_id(2)));
  EXPECT_FALSE(voice->stats_cache.measurement.has_value());
  EXPECT_EQ(voice->engine->quality_level.load(), 3u);
  const auto announced = drain_states();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], (settings::VoiceState{network_id(2), "DISCONNECTED", {}}));
}

TEST_F(RoomConnection, DisconnectingLeavesEveryRoomOnce) {
  voice->engine->set_ptt_target(TransmitTarget::to(network_id(9)));
  run(disconnect_voice(voice));
  EXPECT_EQ(voice->engine->current_transmit_state(), TransmitTarget::none());
  EXPECT_TRUE(drain_states().empty());

  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(join(network_id(n)).ok());
  (void)drain_states();
  run(disconnect_voice(voice));
  const auto announced = drain_states();
  EXPECT_EQ(states_of(announced), (std::vector<std::string>{"DISCONNECTED", "DISCONNECTED", "DISCONNECTED"}));
  for (int n = 0; n < 3; ++n) EXPECT_EQ(room(n)->disconnect_calls(), 1);
  EXPECT_EQ(voice->engine->quality_level.load(), 1u);
  std::lock_guard lock(voice->sessions->lock);
  EXPECT_TRUE(voice->sessions->sessions.empty());
}

TEST_F(RoomConnection, RejoiningClosesTheOldRoomBeforeTheNewOneOpens) {
  ASSERT_TRUE(join(network_id(1)).ok());
  ASSERT_TRUE(join(network_id(1), false).ok());
  EXPECT_EQ(room(0)->disconnect_calls(), 1);
  EXPECT_EQ(room(1)->disconnect_calls(), 0);
  auto session = session_copy(network_id(1));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->room, room(1));
  EXPECT_FALSE(session->microphone.track);
}

}  // namespace
}  // namespace nubrel::audio_engine::session
