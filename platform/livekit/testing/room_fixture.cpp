#include "platform/livekit/testing/room_fixture.h"

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "platform/livekit/testing/tone.h"

namespace nubrel::platform::livekit::testing {
namespace {

// Parameters, not lambda captures: a coroutine outlives the closure that started it.
Task<void> feed_tone(std::shared_ptr<AudioSource> source, double frequency, std::atomic<bool>& stopping,
                     std::atomic<int>& running) {
  ToneGenerator tone(frequency);
  while (!stopping) {
    // A named frame: GCC 12 destroys a braced temporary inside co_await twice.
    AudioFrame frame{tone.next(480)};
    auto taken = co_await source->capture_frame(std::move(frame));
    if (!taken.ok()) break;
  }
  --running;
}

}  // namespace

void RoomFixture::SetUp() {
  auto found = LivekitServer::from_environment();
  ASSERT_TRUE(found) << "NUBREL_LIVEKIT_URL is unset: run through scripts/test-services";
  server = *found;
  room_name = unique_room_name("room-test");
}

void RoomFixture::TearDown() {
  stopping_ = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (tones_running_ > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(tones_running_, 0) << "a capture never completed";
  if (tones_running_ > 0) pool.stop();
  pool.join();
}

std::shared_ptr<RoomClient> RoomFixture::make_client() {
  auto client = make_livekit_room_client(pool.get_executor());
  EXPECT_TRUE(client.ok());
  return client.ok() ? *client : nullptr;
}

std::shared_ptr<Room> RoomFixture::join(RoomClient& client, const std::string& identity, const std::string& room) {
  auto joined = run(client.connect(server.url, server.join_token(identity, room, identity + " name")));
  EXPECT_TRUE(joined.ok()) << (joined.ok() ? "" : joined.error().text());
  return joined.ok() ? *joined : nullptr;
}

RoomFixture::TwoInRoom RoomFixture::join_alice_and_bob() {
  TwoInRoom two{make_client(), make_client(), nullptr, nullptr};
  two.alice = join(*two.alice_client, "alice", room_name);
  two.bob = join(*two.bob_client, "bob", room_name);
  return two;
}

RoomFixture::Microphone RoomFixture::publish_microphone(RoomClient& client, Room& room, const std::string& name) {
  Microphone microphone;
  auto source = client.create_audio_source({.sample_rate = 48000, .channels = 1, .queue_ms = 100});
  EXPECT_TRUE(source.ok());
  if (!source.ok()) return microphone;
  auto track = client.create_audio_track(name, *source);
  EXPECT_TRUE(track.ok());
  if (!track.ok()) return microphone;
  auto publication = run(room.publish_track(*track, {.source = TrackSource::microphone}));
  EXPECT_TRUE(publication.ok()) << (publication.ok() ? "" : publication.error().text());
  microphone = {*source, *track, publication.ok() ? *publication : LocalPublication{}};
  return microphone;
}

void RoomFixture::play_tone(std::shared_ptr<AudioSource> source, double frequency) {
  ++tones_running_;
  boost::asio::co_spawn(pool, feed_tone(std::move(source), frequency, stopping_, tones_running_),
                        boost::asio::detached);
}

}  // namespace nubrel::platform::livekit::testing
