// The room side of one broadcast, its health checks, and its withdrawal from the room. The
// checks only read the room's state; a failure is a message for the diagnostic line.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/livekit/room_client.h"

namespace nubrel::radio::media {

// Nothing when healthy, else what went wrong.
using Failure = std::optional<std::string>;

class RadioBroadcastSession {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // A room still held when the session goes is closed on `background`, within `close_limit`.
  RadioBroadcastSession(boost::asio::any_io_executor background, Duration close_limit)
      : background_(std::move(background)), close_limit_(close_limit) {}
  RadioBroadcastSession(const RadioBroadcastSession&) = delete;
  RadioBroadcastSession& operator=(const RadioBroadcastSession&) = delete;
  ~RadioBroadcastSession() { release(); }

  // Closes the room within the limit and lets go of it once closed; a failed or late close
  // keeps it for the background close of the release.
  boost::asio::awaitable<void> close_room();

  std::shared_ptr<platform::livekit::Room> room;
  std::shared_ptr<platform::livekit::AudioSource> source;
  std::shared_ptr<platform::livekit::LocalAudioTrack> track;

 private:
  void release();

  boost::asio::any_io_executor background_;
  Duration close_limit_;
};

// The room is held and connected, and the broadcast's track is published and not muted.
Failure check_broadcast_publication(const RadioBroadcastSession& session);

// One room event: a withdrawal or mute of the broadcast's own track, a disconnection or a
// reconnection fails; anything else falls through to the publication check.
Failure check_broadcast_health(const RadioBroadcastSession& session, const platform::livekit::RoomEvent& event);

}  // namespace nubrel::radio::media
