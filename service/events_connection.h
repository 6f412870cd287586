// One WebSocket connection over TLS to the events endpoint. A reader inside keeps reading, so a
// wait for the next text frame can be abandoned without harming the connection. Pings are
// answered with a pong of the same payload; binary frames are dropped.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace nubrel {

class EventsConnection {
 public:
  static constexpr std::size_t kMessageLimit = 1024 * 1024;

  // Name resolution, TCP, TLS and the opening handshake of a "wss" URL, all within `limit`.
  // Fails with "events_unavailable".
  static boost::asio::awaitable<Result<std::unique_ptr<EventsConnection>>> open(
      std::string url, std::chrono::steady_clock::duration limit);

  ~EventsConnection();
  EventsConnection(const EventsConnection&) = delete;
  EventsConnection& operator=(const EventsConnection&) = delete;

  // Fails with "events_unavailable".
  boost::asio::awaitable<Status> send_text(std::string text);

  // The next text frame; nothing when `limit` passed first; "events_closed" once the service
  // closed the connection or it broke.
  boost::asio::awaitable<std::optional<Result<std::string>>> next_text(std::chrono::steady_clock::duration limit);

  struct Link;

 private:
  explicit EventsConnection(std::shared_ptr<Link> link);
  std::shared_ptr<Link> link_;
};

}  // namespace nubrel
