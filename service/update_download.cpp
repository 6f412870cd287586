#include "service/update_download.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <chrono>

#include "platform/http/http_target.h"
#include "platform/http/tls_peer.h"

namespace nubrel::service {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr auto kStallLimit = std::chrono::seconds(30);

}  // namespace

asio::awaitable<Result<std::vector<std::uint8_t>>> download_update_package(std::string url,
                                                                           DownloadProgress progress) {
  auto target = platform::http::parse_http_target(url);
  if (!target.ok() || !target->tls) co_return error(errc::download_failed);

  auto executor = co_await asio::this_coro::executor;
  beast::ssl_stream<beast::tcp_stream> stream(executor, platform::http::tls_client_context());
  if (!platform::http::expect_tls_peer(stream.native_handle(), target->host)) co_return error(errc::download_failed);
  auto& socket = beast::get_lowest_layer(stream);
  socket.expires_after(kStallLimit);
  tcp::resolver resolver(executor);
  auto [resolve_error, endpoints] = co_await resolver.async_resolve(target->host, target->port, kTuple);
  if (resolve_error) co_return error(errc::download_failed);
  auto [connect_error, endpoint] = co_await socket.async_connect(endpoints, kTuple);
  if (connect_error) co_return error(errc::download_failed);
  auto [handshake_error] = co_await stream.async_handshake(asio::ssl::stream_base::client, kTuple);
  if (handshake_error) co_return error(errc::download_failed);

  http::request<http::empty_body> request{http::verb::get, target->resource, 11};
  request.set(http::field::host, target->host_header);
  request.set(http::field::user_agent, "nubrel");
  auto [write_error, written] = co_await http::async_write(stream, request, kTuple);
  if (write_error) co_return error(errc::download_failed);

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  parser.body_limit(kLargestUpdatePackage);
  auto [head_error, head_size] = co_await http::async_read_header(stream, buffer, parser, kTuple);
  if (head_error) co_return error(errc::download_failed);
  const unsigned status = parser.get().result_int();
  if (status < 200 || status > 299) co_return error(errc::download_failed);
  const auto announced = parser.content_length();
  const std::optional<std::uint64_t> total = announced ? std::optional<std::uint64_t>(*announced) : std::nullopt;

  std::vector<std::uint8_t> package;
  std::array<std::uint8_t, 64 * 1024> chunk;
  while (!parser.is_done()) {
    parser.get().body().data = chunk.data();
    parser.get().body().size = chunk.size();
    socket.expires_after(kStallLimit);
    auto [read_error, read] = co_await http::async_read_some(stream, buffer, parser, kTuple);
    if (read_error && read_error != http::error::need_buffer) co_return error(errc::download_failed);
    const std::size_t received = chunk.size() - parser.get().body().size;
    if (received == 0) continue;
    package.insert(package.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(received));
    progress(received, total);
  }
  co_return package;
}

}  // namespace nubrel::service
