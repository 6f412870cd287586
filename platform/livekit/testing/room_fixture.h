// A fixture for the tests against the local livekit-server: a thread pool for the clients and
// helpers to join a room and to keep a tone flowing into a source.
#pragma once

#include <atomic>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "platform/livekit/room_client.h"
#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::platform::livekit::testing {

class RoomFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class T>
  T run(Task<T> task);

  std::shared_ptr<RoomClient> make_client();
  std::shared_ptr<Room> join(RoomClient& client, const std::string& identity, const std::string& room);

  // "alice" and "bob" in `room_name`, each with a client of their own; a room is null when its
  // join failed. The rooms are released before the clients.
  struct TwoInRoom {
    std::shared_ptr<RoomClient> alice_client;
    std::shared_ptr<RoomClient> bob_client;
    std::shared_ptr<Room> alice;
    std::shared_ptr<Room> bob;
  };
  TwoInRoom join_alice_and_bob();

  struct Microphone {
    std::shared_ptr<AudioSource> source;
    std::shared_ptr<LocalAudioTrack> track;
    LocalPublication publication;
  };
  Microphone publish_microphone(RoomClient& client, Room& room, const std::string& name);

  // Feeds a sine tone into `source` in 10 ms frames until the fixture ends.
  void play_tone(std::shared_ptr<AudioSource> source, double frequency);

  LivekitServer server;
  std::string room_name;
  boost::asio::thread_pool pool{2};

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<int> tones_running_{0};
};

}  // namespace nubrel::platform::livekit::testing

#include "base/testing/run_task.h"

template <class T>
T nubrel::platform::livekit::testing::RoomFixture::run(Task<T> task) {
  return nubrel::testing::run_on_strand(pool.get_executor(), std::move(task));
}
