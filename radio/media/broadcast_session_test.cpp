#include "radio/media/broadcast_session.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <functional>

#include "base/testing/run_task.h"
#include "platform/livekit/testing/fake_room_client.h"

namespace nubrel::radio::media {
namespace {

namespace livekit = platform::livekit;
namespace events = platform::livekit::events;
using namespace std::chrono_literals;
using nubrel::testing::run_task;

class BroadcastSessionTest : public ::testing::Test {
 public:
  // A session with its track published in a fresh fake room.
  void SetUp() override {
    auto room = run_task(io_, client_.connect("ws://127.0.0.1:7880", "token"));
    ASSERT_TRUE(room.ok());
    session_.room = *room;
    session_.source = *client_.create_audio_source({});
    session_.track = *client_.create_audio_track("nubrel-radio", session_.source);
    auto published = run_task(io_, session_.room->publish_track(session_.track, {}));
    ASSERT_TRUE(published.ok());
    sid_ = published->track_sid;
  }

  livekit::testing::FakeRoom& room() { return *client_.rooms().back(); }

  boost::asio::io_context io_;
  livekit::testing::FakeRoomClient client_{io_.get_executor()};
  RadioBroadcastSession session_{io_.get_executor(), 2s};
  std::string sid_;
};

TEST_F(BroadcastSessionTest, PublicationCheckNamesWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(BroadcastSessionTest&)> change;
    Failure expected;
  } cases[] = {
      {"healthy", [](auto&) {}, std::nullopt},
      {"reconnecting", [](auto& t) { t.room().set_connection_state(livekit::ConnectionState::reconnecting); },
       "broadcast room Reconnecting"},
      {"disconnected", [](auto& t) { t.room().set_connection_state(livekit::ConnectionState::disconnected); },
       "broadcast room Disconnected"},
      {"muted", [](auto& t) { ASSERT_TRUE(t.session_.track->set_muted(true).ok()); }, "broadcast publication muted"},
      {"withdrawn without an event", [](auto& t) { t.room().remove_publication(t.sid_); },
       "broadcast publication missing"},
      {"no room", [](auto& t) { t.session_.room.reset(); }, "broadcast room closed"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.change(*this);
    EXPECT_EQ(check_broadcast_publication(session_), c.expected) << c.name;
  }
}

TEST_F(BroadcastSessionTest, EventCheckLooksAtTheBroadcastsOwnTrackOnly) {
  struct Case {
    const char* name;
    livekit::RoomEvent event;
    Failure expected;
  } cases[] = {
      {"own track unpublished", events::LocalTrackUnpublished{sid_}, "broadcast unpublished"},
      {"own track muted, whoever is named", events::TrackMuted{"someone-else", sid_}, "broadcast publication muted"},
      {"disconnected", events::Disconnected{"server"}, "broadcast disconnected"},
      {"reconnecting", events::Reconnecting{}, "broadcast reconnecting"},
      {"another track muted", events::TrackMuted{"bob", "TR_other"}, std::nullopt},
      {"another track unpublished", events::LocalTrackUnpublished{"TR_other"}, std::nullopt},
      {"a track id differing in case", events::LocalTrackUnpublished{"tr_fake1"}, std::nullopt},
      {"anything else", events::ParticipantJoined{{"bob", "Bob"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(check_broadcast_health(session_, c.event), c.expected) << c.name;

  // An event that passes still answers the publication check.
  room().remove_publication(sid_);
  EXPECT_EQ(check_broadcast_health(session_, events::TrackMuted{"bob", "TR_other"}), "broadcast publication missing");
}

TEST_F(BroadcastSessionTest, ClosingLetsGoOfAClosedRoomAndTheReleaseClosesOnlyAHeldOne) {
  run_task(io_, [](RadioBroadcastSession& session) -> boost::asio::awaitable<bool> {
    co_await session.close_room();
    co_return true;
  }(session_));
  EXPECT_FALSE(session_.room);
  EXPECT_EQ(room().disconnect_calls(), 1);

  {
    RadioBroadcastSession held(io_.get_executor(), 2s);
    held.room = run_task(io_, client_.connect("ws://127.0.0.1:7880", "token")).value();
  }
  io_.run();
  io_.restart();
  EXPECT_EQ(room().disconnect_calls(), 1) << "the room a dropped session held is closed in the background";

  { RadioBroadcastSession empty(io_.get_executor(), 2s); }
  EXPECT_EQ(io_.poll(), 0u) << "nothing is started without a room";
}

}  // namespace
}  // namespace nubrel::radio::media
