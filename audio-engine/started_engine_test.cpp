#include "audio-engine/detail/started_engine.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "base/guarded.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/fake_room_client.h"

namespace nubrel::audio_engine {
namespace {

class RecordingVoiceSession final : public VoiceRoomSession {
 public:
  boost::asio::awaitable<Status> connect_voice(settings::Preferences, service::NetworkList networks) override {
    connected.replace(Json(networks.written));
    co_return Status{};
  }
  boost::asio::awaitable<void> disconnect_voice() override {
    disconnected.replace(true);
    co_return;
  }
  void apply_network_settings(const settings::Preferences& preferences) override {
    applied.replace(preferences.network_settings);
  }
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override {
    settings::NetworkDiagnostics record;
    record.state = "CONNECTED";
    record.quality = 2;
    co_return std::vector<settings::NetworkDiagnostics>{record};
  }
  void stop() override { stopped.replace(true); }
  Guarded<Json> connected;
  Guarded<bool> disconnected{false};
  Guarded<std::map<std::string, settings::BusSettings>> applied;
  Guarded<bool> stopped{false};
};

// A started engine without sound or threads, over state the test can reach.
struct EngineUnderTest {
  std::shared_ptr<AudioEngine> engine = create_audio_engine();
  std::shared_ptr<GuardedSessions> sessions = std::make_shared<GuardedSessions>();
  StartedEngine started{parts(), std::make_shared<RecordingVoiceSession>()};

  EngineParts parts() const {
    EngineParts parts;
    parts.engine = engine;
    parts.sessions = sessions;
    return parts;
  }
};

// The page, the overlay and diagnostics read the rule, never the raw level the voice session set.
TEST(StartedEngine, ConnectionQualityIsOneWithoutASessionAndClampedWithOne) {
  struct Case {
    bool session;
    std::uint32_t raw;
    int expected;
  };
  const Case cases[] = {{false, 3, 1}, {false, 0, 1}, {true, 0, 1}, {true, 1, 1},
                        {true, 2, 2},  {true, 3, 3},  {true, 7, 3}};
  EngineUnderTest under_test;
  auto& engine = under_test.engine;
  auto& sessions = under_test.sessions;
  const EngineLevels& levels = under_test.started;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "session " << c.session << ", raw " << c.raw);
    sessions->sessions.clear();
    if (c.session) sessions->sessions[Uuid{}] = VoiceSession{};
    engine->quality_level = c.raw;
    EXPECT_EQ(levels.connection_quality_level(), c.expected);
  }
}

// The page reads its meters while they show; the microphone runs for as long.
TEST(StartedEngine, ReadingTheCaptureLevelKeepsTheMicrophoneNeededForAWhile) {
  EngineUnderTest under_test;
  const StreamDemand& demand = under_test.engine->stream_demand();
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(demand.input_wanted(before));
  EXPECT_FALSE(under_test.started.capture_level().active) << "nothing measured yet";
  EXPECT_TRUE(demand.input_wanted(before));
  EXPECT_FALSE(demand.input_wanted(std::chrono::steady_clock::now() + kMeterHold));
}

// A "DISCONNECTED" from a network's older room must not look like the end of its current one.
TEST(StartedEngine, HoldsALiveRoomWhileItsRoomIsConnectedOrComingBack) {
  namespace lk = platform::livekit;
  struct Case {
    bool session;
    bool room;
    lk::ConnectionState state;
    bool live;
  };
  const Case cases[] = {{false, false, lk::ConnectionState::connected, false},
                        {true, false, lk::ConnectionState::connected, false},
                        {true, true, lk::ConnectionState::connected, true},
                        {true, true, lk::ConnectionState::reconnecting, true},
                        {true, true, lk::ConnectionState::disconnected, false}};
  boost::asio::io_context io;
  EngineUnderTest under_test;
  auto& sessions = under_test.sessions;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "session " << c.session << ", room " << c.room);
    sessions->sessions.clear();
    if (c.session) {
      auto room = std::make_shared<lk::testing::FakeRoom>(io.get_executor(), "ws://127.0.0.1:7880", "token",
                                                          lk::RoomOptions{}, lk::Participant{"me", "Me"});
      room->set_connection_state(c.state);
      sessions->sessions[Uuid{}] = VoiceSession{{}, c.room ? room : nullptr, std::nullopt};
    }
    EXPECT_EQ(under_test.started.holds_live_room(Uuid{}), c.live);
  }
}

TEST(StartedEngine, CountsWhoIsInEachLiveRoomItselfIncluded) {
  namespace lk = platform::livekit;
  boost::asio::io_context io;
  EngineUnderTest under_test;
  auto room = [&](lk::ConnectionState state, std::vector<lk::Participant> remote) {
    auto made = std::make_shared<lk::testing::FakeRoom>(io.get_executor(), "ws://127.0.0.1:7880", "token",
                                                        lk::RoomOptions{}, lk::Participant{"me", "Me"});
    made->set_connection_state(state);
    made->set_remote_participants(std::move(remote));
    return made;
  };
  const Uuid alone = parse_uuid("00000000-0000-4000-8000-000000000001").value();
  const Uuid with_two = parse_uuid("00000000-0000-4000-8000-000000000002").value();
  const Uuid gone = parse_uuid("00000000-0000-4000-8000-000000000003").value();
  auto& sessions = under_test.sessions->sessions;
  sessions[alone] = VoiceSession{{}, room(lk::ConnectionState::connected, {}), std::nullopt};
  sessions[with_two] =
      VoiceSession{{}, room(lk::ConnectionState::reconnecting, {{"ana", "Ana"}, {"bo", "Bo"}}), std::nullopt};
  sessions[gone] = VoiceSession{{}, room(lk::ConnectionState::disconnected, {{"ana", "Ana"}}), std::nullopt};
  EXPECT_EQ(under_test.started.room_head_counts(), (std::map<Uuid, std::size_t>{{alone, 1}, {with_two, 3}}));
}

// The overlay and the header read the level between measurements: a room that drops or comes back
// since the last one changes it at once.
TEST(StartedEngine, ConnectionQualityFollowsTheRoomsStatesBetweenMeasurements) {
  namespace lk = platform::livekit;
  using State = lk::ConnectionState;
  struct Case {
    std::uint32_t measured;
    std::vector<State> rooms;
    int expected;
  };
  const Case cases[] = {{3, {State::connected}, 3},
                        {2, {State::connected}, 2},
                        {3, {State::reconnecting}, 2},
                        {3, {State::connected, State::reconnecting}, 2},
                        {1, {State::reconnecting}, 1},
                        {3, {State::connected, State::disconnected}, 3},
                        {3, {State::disconnected}, 1},
                        {3, {State::disconnected, State::disconnected}, 1}};
  boost::asio::io_context io;
  EngineUnderTest under_test;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "measured " << c.measured << ", " << c.rooms.size() << " rooms");
    under_test.sessions->sessions.clear();
    for (std::size_t i = 0; i < c.rooms.size(); ++i) {
      auto room = std::make_shared<lk::testing::FakeRoom>(io.get_executor(), "ws://127.0.0.1:7880", "token",
                                                          lk::RoomOptions{}, lk::Participant{"me", "Me"});
      room->set_connection_state(c.rooms[i]);
      under_test.sessions->sessions[Uuid{{static_cast<std::uint8_t>(i + 1)}}] = VoiceSession{{}, room, std::nullopt};
    }
    under_test.engine->quality_level = c.measured;
    EXPECT_EQ(under_test.started.connection_quality_level(), c.expected);
  }
}

TEST(StartedEngine, TheFinishedEngineGivesItsSessionItsStateAndTheSessionAnswersForTheRooms) {
  boost::asio::io_context io;
  EngineUnderTest under_test;
  EngineStart start{under_test.parts()};
  auto made = std::make_shared<RecordingVoiceSession>();
  auto running =
      start.finish([&](std::shared_ptr<AudioEngine> given, std::shared_ptr<GuardedSessions> table) {
        EXPECT_EQ(given, under_test.engine);
        EXPECT_EQ(table, under_test.sessions);
        return made;
      });
  auto& started = *running;
  const Json networks = Json::array({Json{{"id", "n"}}});
  EXPECT_TRUE(nubrel::testing::run_task(io, started.connect_voice(settings::default_preferences(), service::NetworkList{{networks[0]}, {}})).ok());
  EXPECT_EQ(made->connected.copy(), networks);
  EXPECT_EQ(nubrel::testing::run_task(io, started.collect_session_stats()).size(), 1u);

  Guarded<settings::Preferences> prefs{settings::default_preferences()};
  const Json snapshot = nubrel::testing::run_task(io, started.diagnostics(DiagnosticsContext{prefs, "0.5.5"}, false));
  ASSERT_EQ(snapshot["network"].size(), 1u);
  EXPECT_EQ(snapshot["network"][0]["state"], "CONNECTED");
  EXPECT_EQ(snapshot["network"][0]["quality"], 2);

  auto left = [&]() -> boost::asio::awaitable<bool> {
    co_await started.disconnect_voice();
    co_return true;
  };
  EXPECT_TRUE(nubrel::testing::run_task(io, left()));
  EXPECT_TRUE(made->disconnected.copy());

  settings::Preferences saved = settings::default_preferences();
  saved.network_settings["alpha"].muted = true;
  started.apply_network_settings(saved);
  EXPECT_EQ(made->applied.copy(), saved.network_settings);
  started.stop();
  EXPECT_TRUE(made->stopped.copy()) << "the rooms' background work stops with the engine";
}

}  // namespace
}  // namespace nubrel::audio_engine
