// A WebSocket client over TLS (wss) or plain TCP (ws), on the same checks as the HTTP client.
// A reader keeps the connection alive between reads: it answers pings with pongs of the same
// payload and holds the next frame until it is asked for, so a read that gives up loses nothing.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "base/result.h"

namespace nubrel::platform::http {

struct WebSocketFrame {
  enum class Kind { text, binary, closed };
  Kind kind = Kind::text;
  std::string data;
};

class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;

  virtual boost::asio::awaitable<Status> send_text(std::string text) = 0;
  // The next frame; "timeout" when none came within the limit (the connection stays open);
  // a frame of kind `closed` once the peer closed or the connection failed.
  virtual boost::asio::awaitable<Result<WebSocketFrame>> read(std::chrono::steady_clock::duration limit) = 0;
  // Closes the connection and ends its reader; until then the reader keeps it alive. Call it
  // from the connecting task.
  virtual void drop() = 0;
};

// Name resolution, connection, TLS and the opening handshake within `limit`; any failure is
// "connection_failed". Run from a task: the connection lives on that task's executor.
boost::asio::awaitable<Result<std::shared_ptr<WebSocketConnection>>> connect_websocket(
    std::string url, std::chrono::steady_clock::duration limit);

}  // namespace nubrel::platform::http
