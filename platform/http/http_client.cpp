#include "platform/http/http_client.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "base/timeout.h"
#include "platform/http/http_target.h"
#include "platform/http/tls_peer.h"

namespace nubrel::platform::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

namespace {

bool header_value_is_safe(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

Result<http::request<http::string_body>> build_request(const HttpRequest& request,
                                                       const HttpTarget& target) {
  const http::verb verb = http::string_to_verb(request.method);
  if (verb == http::verb::unknown) return error(errc::api_unavailable);
  http::request<http::string_body> message{verb, target.resource, 11};
  message.set(http::field::host, target.host_header);
  message.set(http::field::user_agent, "nubrel");
  for (const auto& [name, value] : request.headers) {
    if (!header_value_is_safe(name) || !header_value_is_safe(value)) return error(errc::api_unavailable);
    message.set(name, value);
  }
  if (request.body) {
    message.set(http::field::content_type, request.content_type);
    message.body() = *request.body;
  }
  message.prepare_payload();
  return message;
}

template <class Stream>
asio::awaitable<Result<HttpResponse>> exchange(Stream& stream,
                                               http::request<http::string_body>& message,
                                               std::size_t body_limit, const WantBody& want_body) {
  auto [write_error, written] = co_await http::async_write(stream, message, kTuple);
  if (write_error) co_return error(errc::api_unavailable);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(body_limit);
  auto [head_error, head_size] = co_await http::async_read_header(stream, buffer, parser, kTuple);
  if (head_error) co_return error(errc::api_unavailable);

  HttpResponse response;
  response.status = parser.get().result_int();
  if (auto location = parser.get().find(http::field::location); location != parser.get().end()) {
    response.location = std::string(location->value());
  }
  if (!want_body(response.status)) co_return response;
  auto [body_error, body_size] = co_await http::async_read(stream, buffer, parser, kTuple);
  if (!body_error) response.body = std::move(parser.get().body());
  co_return response;
}

}  // namespace

HttpClient::HttpClient(std::chrono::steady_clock::duration request_limit) : request_limit_(request_limit) {}

asio::awaitable<Result<HttpResponse>> HttpClient::send(const HttpRequest& request, WantBody want_body) {
  const auto deadline = std::chrono::steady_clock::now() + request_limit_;
  NUBREL_CO_TRY(HttpTarget target, parse_http_target(request.url));
  NUBREL_CO_TRY(auto message, build_request(request, target));

  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto resolved = co_await with_deadline(deadline, resolver.async_resolve(target.host, target.port, kTuple));
  if (!resolved || std::get<0>(*resolved)) co_return error(errc::api_unavailable);
  const auto& endpoints = std::get<1>(*resolved);

  if (!target.tls) {
    beast::tcp_stream stream(executor);
    stream.expires_at(deadline);
    auto [connect_error, endpoint] = co_await stream.async_connect(endpoints, kTuple);
    if (connect_error) co_return error(errc::api_unavailable);
    co_return co_await exchange(stream, message, request.body_limit, want_body);
  }

  beast::ssl_stream<beast::tcp_stream> stream(executor, tls_client_context());
  if (!expect_tls_peer(stream.native_handle(), target.host)) co_return error(errc::api_unavailable);
  beast::get_lowest_layer(stream).expires_at(deadline);
  auto [connect_error, endpoint] = co_await beast::get_lowest_layer(stream).async_connect(endpoints, kTuple);
  if (connect_error) co_return error(errc::api_unavailable);
  auto [handshake_error] = co_await stream.async_handshake(asio::ssl::stream_base::client, kTuple);
  if (handshake_error) co_return error(errc::api_unavailable);
  co_return co_await exchange(stream, message, request.body_limit, want_body);
}

}  // namespace nubrel::platform::http
