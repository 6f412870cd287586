#include "platform/livekit/testing/fake_room_client.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "base/testing/run_task.h"

namespace nubrel::platform::livekit::testing {
namespace {

using namespace boost::asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

class FakeRoomClientTest : public ::testing::Test {
 protected:
  template <class T>
  T run(Task<T> task) {
    return nubrel::testing::run_task(io_, std::move(task));
  }

  std::shared_ptr<FakeRoom> connect() {
    auto room = run(client_.connect("wss://rooms.example.com", "token-a"));
    EXPECT_TRUE(room.ok());
    return client_.rooms().back();
  }

  boost::asio::io_context io_;
  FakeRoomClient client_{io_.get_executor()};
};

TEST_F(FakeRoomClientTest, RecordsConnectsAndRefusesWhatTheRealClientRefuses) {
  auto room = connect();
  EXPECT_EQ(room->url, "wss://rooms.example.com");
  EXPECT_EQ(room->token, "token-a");
  EXPECT_TRUE(room->options.auto_subscribe);

  auto refused = run(client_.connect("ws://rooms.example.com", "token-b"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "room_url_refused");

  client_.fail_connects_with(error("room_connect_failed"));
  auto failed = run(client_.connect("wss://rooms.example.com", "token-c"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "room_connect_failed");
  EXPECT_EQ(client_.connect_calls(), 3);
  EXPECT_EQ(client_.rooms().size(), 1u);
}

TEST_F(FakeRoomClientTest, RecordsTheMicrophoneSide) {
  auto room = connect();
  auto source = client_.create_audio_source({.sample_rate = 48000, .channels = 1, .queue_ms = 250});
  ASSERT_TRUE(source.ok());
  auto track = client_.create_audio_track("microphone", *source);
  ASSERT_TRUE(track.ok());
  ASSERT_TRUE((*track)->set_muted(true).ok());
  ASSERT_TRUE((*track)->set_muted(true).ok());
  auto published = run(room->publish_track(*track, {.source = TrackSource::microphone, .dtx = false}));
  ASSERT_TRUE(published.ok());
  ASSERT_TRUE((*track)->set_muted(false).ok());
  ASSERT_TRUE(run((*source)->capture_frame({std::vector<std::int16_t>(480, 7)})).ok());

  EXPECT_EQ(client_.sources().at(0)->options.queue_ms, 250);
  EXPECT_EQ(client_.tracks().at(0)->mute_changes(), (std::vector<bool>{true, false}));
  EXPECT_EQ((*track)->sid(), published->track_sid);
  ASSERT_EQ(room->publish_calls().size(), 1u);
  EXPECT_FALSE(room->publish_calls()[0].options.dtx);
  ASSERT_EQ(room->local_publications().size(), 1u);
  EXPECT_TRUE(room->local_publications()[0].muted);
  EXPECT_EQ(client_.sources().at(0)->captured().at(0).samples.size(), 480u);

  room->remove_publication(published->track_sid);
  EXPECT_TRUE(room->local_publications().empty());
  room->fail_publications_with(error("room_publish_failed"));
  EXPECT_EQ(run(room->publish_track(*track, {})).error(), "room_publish_failed");
}

TEST_F(FakeRoomClientTest, EventsFollowTheStateAndEndAfterTheDisconnection) {
  auto room = connect();
  room->push_event(events::Reconnecting{});
  EXPECT_EQ(room->connection_state(), ConnectionState::reconnecting);
  room->push_event(events::Disconnected{"participant_removed"});
  EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
  EXPECT_TRUE(std::holds_alternative<events::Reconnecting>(*run(room->next_event())));
  EXPECT_TRUE(std::holds_alternative<events::Disconnected>(*run(room->next_event())));
  EXPECT_EQ(run(room->next_event()).error(), "room_events_ended");
}

TEST_F(FakeRoomClientTest, WaitsCanBeRacedAgainstATimer) {
  auto room = connect();
  auto track = std::make_shared<FakeRemoteAudioTrack>(io_.get_executor(), "TR_remote");
  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  auto race = [&]() -> Task<std::string> {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 20ms);
    auto first = co_await (room->next_event() || timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
    timer.expires_after(20ms);
    auto second = co_await ((*stream)->next_frame() || timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
    co_return std::to_string(first.index()) + std::to_string(second.index());
  };
  EXPECT_EQ(run(race()), "11");
  EXPECT_EQ(track->opened(), (std::vector<std::pair<int, int>>{{48000, 1}}));
  track->stream->push_frame({std::vector<std::int16_t>(480, 1)});
  track->stream->end();
  EXPECT_TRUE(run((*stream)->next_frame()).ok());
  EXPECT_EQ(run((*stream)->next_frame()).error(), "audio_stream_ended");
}

TEST_F(FakeRoomClientTest, DisconnectEndsTheEventsAndIsCounted) {
  auto room = connect();
  ASSERT_TRUE(run(room->disconnect()).ok());
  EXPECT_EQ(room->disconnect_calls(), 1);
  EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
  EXPECT_EQ(run(room->next_event()).error(), "room_events_ended");
}

}  // namespace
}  // namespace nubrel::platform::livekit::testing
