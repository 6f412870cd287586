#include "service/events_connection.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>

#include "base/timeout.h"
#include "service/tls_peer.h"

namespace nubrel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

struct EventsConnection::Link {
  Link(asio::any_io_executor executor)
      : tls(asio::ssl::context::tls_client), socket(executor, tls), frames(executor, 1) {}
  asio::ssl::context tls;
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> socket;
  asio::experimental::channel<void(boost::system::error_code, std::string)> frames;
};

namespace {

struct Endpoint {
  std::string host;
  std::string port;
  std::string host_header;
  std::string resource;
};

std::optional<Endpoint> endpoint_of(const std::string& url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed || parsed->scheme() != "wss" || !parsed->has_authority() || parsed->host().empty()) {
    return std::nullopt;
  }
  Endpoint endpoint;
  endpoint.host = parsed->host_address();
  endpoint.port = parsed->has_port() ? std::string(parsed->port()) : "443";
  endpoint.host_header = parsed->encoded_host_and_port();
  endpoint.resource = parsed->encoded_resource();
  if (endpoint.resource.empty()) endpoint.resource = "/";
  return endpoint;
}

asio::awaitable<Status> connect(std::shared_ptr<EventsConnection::Link> link, Endpoint endpoint) {
  auto& ssl = link->socket.next_layer();
  if (!expect_tls_peer(ssl.native_handle(), endpoint.host)) co_return error("events_unavailable");
  tcp::resolver resolver(co_await asio::this_coro::executor);
  auto [resolve_error, endpoints] = co_await resolver.async_resolve(endpoint.host, endpoint.port, kTuple);
  if (resolve_error) co_return error("events_unavailable");
  auto [connect_error, connected] = co_await beast::get_lowest_layer(link->socket).async_connect(endpoints, kTuple);
  if (connect_error) co_return error("events_unavailable");
  beast::get_lowest_layer(link->socket).expires_never();
  auto [tls_error] = co_await ssl.async_handshake(asio::ssl::stream_base::client, kTuple);
  if (tls_error) co_return error("events_unavailable");
  auto [handshake_error] = co_await link->socket.async_handshake(endpoint.host_header, endpoint.resource, kTuple);
  if (handshake_error) co_return error("events_unavailable");
  co_return Status{};
}

// Runs until the connection ends; the last item it hands over carries the error.
asio::awaitable<void> read_frames(std::shared_ptr<EventsConnection::Link> link) {
  for (;;) {
    beast::flat_buffer buffer;
    auto [read_error, size] = co_await link->socket.async_read(buffer, kTuple);
    if (read_error) {
      co_await link->frames.async_send(read_error ? read_error : asio::error::eof, std::string(), kTuple);
      co_return;
    }
    if (!link->socket.got_text()) continue;
    auto [send_error] = co_await link->frames.async_send({}, beast::buffers_to_string(buffer.data()), kTuple);
    if (send_error) co_return;
  }
}

}  // namespace

EventsConnection::EventsConnection(std::shared_ptr<Link> link) : link_(std::move(link)) {}

EventsConnection::~EventsConnection() {
  // Closing the channel ends a reader waiting to hand over; closing the socket ends one reading.
  link_->frames.close();
  boost::system::error_code ignored;
  beast::get_lowest_layer(link_->socket).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(link_->socket).close();
}

asio::awaitable<Result<std::unique_ptr<EventsConnection>>> EventsConnection::open(
    std::string url, std::chrono::steady_clock::duration limit) {
  auto endpoint = endpoint_of(url);
  if (!endpoint) co_return error("events_unavailable");
  auto link = std::make_shared<Link>(co_await asio::this_coro::executor);
  configure_tls_client(link->tls);
  link->socket.read_message_max(kMessageLimit);
  auto connected = co_await with_timeout(limit, connect(link, std::move(*endpoint)));
  if (!connected || !connected->ok()) co_return error("events_unavailable");
  asio::co_spawn(co_await asio::this_coro::executor, read_frames(link), asio::detached);
  co_return std::unique_ptr<EventsConnection>(new EventsConnection(std::move(link)));
}

asio::awaitable<Status> EventsConnection::send_text(std::string text) {
  link_->socket.text(true);
  auto [write_error, written] = co_await link_->socket.async_write(asio::buffer(text), kTuple);
  if (write_error) co_return error("events_unavailable");
  co_return Status{};
}

asio::awaitable<std::optional<Result<std::string>>> EventsConnection::next_text(
    std::chrono::steady_clock::duration limit) {
  auto received = co_await with_timeout(limit, [](std::shared_ptr<Link> link) -> asio::awaitable<Result<std::string>> {
    auto [failure, text] = co_await link->frames.async_receive(kTuple);
    if (failure) co_return error("events_closed");
    co_return std::move(text);
  }(link_));
  if (!received) co_return std::nullopt;
  co_return std::move(*received);
}

}  // namespace nubrel
