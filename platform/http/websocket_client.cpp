#include "platform/http/websocket_client.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "base/await_tuple.h"
#include "base/timeout.h"
#include "platform/http/http_target.h"
#include "platform/http/tls_peer.h"

namespace nubrel::platform::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kFrameLimit = 16 * 1024 * 1024;

using FrameChannel = asio::experimental::channel<void(boost::system::error_code, WebSocketFrame)>;

template <class Stream>
class Connection final : public WebSocketConnection,
                         public std::enable_shared_from_this<Connection<Stream>> {
 public:
  template <class... Args>
  explicit Connection(asio::any_io_executor executor, Args&&... args)
      : socket_(std::forward<Args>(args)...), frames_(executor, 1) {}

  Stream& socket() { return socket_; }

  void start_reading(const asio::any_io_executor& executor) {
    asio::co_spawn(executor, read_loop(this->shared_from_this()), asio::detached);
  }

  asio::awaitable<Status> send_text(std::string text) override {
    socket_.text(true);
    auto [failure, written] = co_await socket_.async_write(asio::buffer(text), kTuple);
    if (failure) co_return error(errc::connection_failed);
    co_return Status();
  }

  asio::awaitable<Result<WebSocketFrame>> read(std::chrono::steady_clock::duration limit) override {
    auto next = co_await with_timeout(limit, frames_.async_receive(kTuple));
    if (!next) co_return error(errc::timeout);
    auto& [failure, frame] = *next;
    if (failure) frame.kind = WebSocketFrame::Kind::closed;
    co_return std::move(frame);
  }

  void drop() override {
    frames_.close();
    beast::get_lowest_layer(socket_).close();
  }

 private:
  static asio::awaitable<void> read_loop(std::shared_ptr<Connection> self) {
    for (;;) {
      beast::flat_buffer buffer;
      auto [failure, size] = co_await self->socket_.async_read(buffer, kTuple);
      WebSocketFrame frame;
      if (failure) {
        frame.kind = WebSocketFrame::Kind::closed;
      } else {
        frame.kind = self->socket_.got_text() ? WebSocketFrame::Kind::text : WebSocketFrame::Kind::binary;
        frame.data = beast::buffers_to_string(buffer.data());
      }
      const bool last = failure.failed();
      auto [closed] = co_await self->frames_.async_send(boost::system::error_code(), std::move(frame), kTuple);
      if (last || closed) co_return;
    }
  }

  Stream socket_;
  FrameChannel frames_;
};

template <class Stream>
void configure(Stream& socket) {
  socket.read_message_max(kFrameLimit);
  socket.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "nubrel"); }));
}

// Connection, TLS when the stream has it, and the opening handshake, all before the deadline.
template <class Stream>
asio::awaitable<Result<std::shared_ptr<WebSocketConnection>>> open(
    std::shared_ptr<Connection<Stream>> connection, const tcp::resolver::results_type& endpoints,
    std::chrono::steady_clock::time_point deadline, const HttpTarget& target) {
  auto& socket = connection->socket();
  auto& tcp_layer = beast::get_lowest_layer(socket);
  tcp_layer.expires_at(deadline);
  auto [connect_error, endpoint] = co_await tcp_layer.async_connect(endpoints, kTuple);
  if (connect_error) co_return error(errc::connection_failed);
  if constexpr (!std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>) {
    auto [tls_error] = co_await socket.next_layer().async_handshake(asio::ssl::stream_base::client, kTuple);
    if (tls_error) co_return error(errc::connection_failed);
  }
  configure(socket);
  auto [handshake_error] = co_await socket.async_handshake(target.host_header, target.resource, kTuple);
  if (handshake_error) co_return error(errc::connection_failed);
  tcp_layer.expires_never();
  connection->start_reading(socket.get_executor());
  co_return std::shared_ptr<WebSocketConnection>(std::move(connection));
}

}  // namespace

asio::awaitable<Result<std::shared_ptr<WebSocketConnection>>> connect_websocket(
    std::string url, std::chrono::steady_clock::duration limit) {
  const auto failed = [] { return error(errc::connection_failed); };
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string http_url = url;
  if (http_url.rfind("wss://", 0) == 0) {
    http_url.replace(0, 3, "https");
  } else if (http_url.rfind("ws://", 0) == 0) {
    http_url.replace(0, 2, "http");
  } else {
    co_return failed();
  }
  auto target = parse_http_target(http_url);
  if (!target.ok()) co_return failed();

  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto resolved = co_await with_deadline(deadline, resolver.async_resolve(target->host, target->port, kTuple));
  if (!resolved || std::get<0>(*resolved)) co_return failed();
  const auto& endpoints = std::get<1>(*resolved);

  if (!target->tls) {
    using Stream = websocket::stream<beast::tcp_stream>;
    co_return co_await open(std::make_shared<Connection<Stream>>(executor, executor), endpoints, deadline, *target);
  }
  using Stream = websocket::stream<asio::ssl::stream<beast::tcp_stream>>;
  auto connection = std::make_shared<Connection<Stream>>(executor, executor, tls_client_context());
  if (!expect_tls_peer(connection->socket().next_layer().native_handle(), target->host)) co_return failed();
  co_return co_await open(std::move(connection), endpoints, deadline, *target);
}

}  // namespace nubrel::platform::http
