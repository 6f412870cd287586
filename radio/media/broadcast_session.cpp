#include "radio/media/broadcast_session.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <algorithm>

#include "base/timeout.h"

namespace nubrel::radio::media {

namespace {

namespace livekit = platform::livekit;
namespace events = platform::livekit::events;

// Nothing waits for it: it may outlive the broadcast by its limit.
boost::asio::awaitable<void> close_broadcast_room(std::shared_ptr<livekit::Room> room,
                                                  RadioBroadcastSession::Duration limit) {
  auto closed = co_await with_timeout(limit, room->disconnect());
  static_cast<void>(closed);
}

}  // namespace

boost::asio::awaitable<void> RadioBroadcastSession::close_room() {
  if (!room) co_return;
  auto closed = co_await with_timeout(close_limit_, room->disconnect());
  if (closed && closed->ok()) room.reset();
}

void RadioBroadcastSession::release() {
  auto held = std::move(room);
  room.reset();
  if (held && background_) {
    boost::asio::co_spawn(background_, close_broadcast_room(std::move(held), close_limit_), boost::asio::detached);
  }
  track.reset();
  source.reset();
}

Failure check_broadcast_publication(const RadioBroadcastSession& session) {
  if (!session.room) return "broadcast room closed";
  const auto state = session.room->connection_state();
  if (state != livekit::ConnectionState::connected) {
    return "broadcast room " + std::string(livekit::connection_state_name(state));
  }
  if (session.track->muted()) return "broadcast publication muted";
  const std::string sid = session.track->sid();
  const auto publications = session.room->local_publications();
  const bool published = std::any_of(publications.begin(), publications.end(),
                                     [&](const livekit::LocalPublication& publication) { return publication.track_sid == sid; });
  if (!published) return "broadcast publication missing";
  return std::nullopt;
}

Failure check_broadcast_health(const RadioBroadcastSession& session, const livekit::RoomEvent& event) {
  const std::string sid = session.track->sid();
  if (const auto* unpublished = std::get_if<events::LocalTrackUnpublished>(&event); unpublished && unpublished->track_sid == sid) {
    return "broadcast unpublished";
  }
  if (const auto* muted = std::get_if<events::TrackMuted>(&event); muted && muted->track_sid == sid) {
    return "broadcast publication muted";
  }
  if (std::holds_alternative<events::Disconnected>(event)) return "broadcast disconnected";
  if (std::holds_alternative<events::Reconnecting>(event)) return "broadcast reconnecting";
  return check_broadcast_publication(session);
}

}  // namespace nubrel::radio::media
