#include "platform/http/http_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <optional>

#include "base/await_tuple.h"
#include "base/error_codes.h"
#include "base/timeout.h"
#include "platform/http/http_target.h"
#include "platform/http/tls_peer.h"

namespace nubrel::platform::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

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

// When each step must end: the request's deadline, or sooner where a pace allows each step (a
// connection, a handshake, a read) only its stall limit.
class Deadlines {
 public:
  using Clock = std::chrono::steady_clock;
  Deadlines(Clock::duration limit, const std::optional<HttpRequest::Pace>& pace)
      : whole_(after(pace ? pace->whole : limit)),
        stall_(pace ? std::optional(pace->stall) : std::nullopt) {}

  Clock::time_point next_step() const { return stall_ ? std::min(whole_, Clock::now() + *stall_) : whole_; }
  // After a step ran out of time: whether it was the stall limit rather than the deadline.
  bool stalled() const { return stall_ && Clock::now() < whole_; }
  // The code of a step that failed.
  ErrorCode failure(const boost::system::error_code& failed) const {
    return error(failed == beast::error::timeout && stalled() ? errc::timeout : errc::api_unavailable);
  }

 private:
  // Now plus `limit`, at most the clock's last time point.
  static Clock::time_point after(Clock::duration limit) {
    const auto now = Clock::now();
    return limit >= Clock::time_point::max() - now ? Clock::time_point::max() : now + limit;
  }

  Clock::time_point whole_;
  std::optional<Clock::duration> stall_;
};

template <class Stream>
void expire_at(Stream& stream, std::chrono::steady_clock::time_point at) {
  beast::get_lowest_layer(stream).expires_at(at);
}

template <class Stream>
asio::awaitable<Result<HttpResponse>> exchange(Stream& stream, http::request<http::string_body>& message,
                                               const HttpRequest& request, const Deadlines& deadlines,
                                               const WantBody& want_body) {
  expire_at(stream, deadlines.next_step());
  auto [write_error, written] = co_await http::async_write(stream, message, kTuple);
  if (write_error) co_return deadlines.failure(write_error);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(request.body_limit);
  expire_at(stream, deadlines.next_step());
  auto [head_error, head_size] = co_await http::async_read_header(stream, buffer, parser, kTuple);
  if (head_error) co_return deadlines.failure(head_error);

  HttpResponse response;
  response.status = parser.get().result_int();
  if (auto location = parser.get().find(http::field::location); location != parser.get().end()) {
    response.location = std::string(location->value());
  }
  if (!want_body(response.status)) co_return response;
  while (!parser.is_done()) {
    expire_at(stream, deadlines.next_step());
    auto [body_error, body_size] = co_await http::async_read_some(stream, buffer, parser, kTuple);
    if (body_error == beast::error::timeout && deadlines.stalled()) co_return error(errc::timeout);
    if (body_error) co_return response;
    if (request.on_body_progress) {
      auto announced = parser.content_length();
      request.on_body_progress(parser.get().body().size(),
                               announced ? std::optional<std::uint64_t>(*announced) : std::nullopt);
    }
  }
  response.body = std::move(parser.get().body());
  co_return response;
}

}  // namespace

HttpClient::HttpClient(std::chrono::steady_clock::duration request_limit) : request_limit_(request_limit) {}

asio::awaitable<Result<HttpResponse>> HttpClient::send(const HttpRequest& request, WantBody want_body) {
  const Deadlines deadlines(request_limit_, request.pace);
  NUBREL_CO_TRY(HttpTarget target, parse_http_target(request.url));
  NUBREL_CO_TRY(auto message, build_request(request, target));

  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto resolved = co_await with_deadline(deadlines.next_step(), resolver.async_resolve(target.host, target.port, kTuple));
  if (!resolved) co_return deadlines.failure(beast::error::timeout);
  if (std::get<0>(*resolved)) co_return error(errc::api_unavailable);
  const auto& endpoints = std::get<1>(*resolved);

  if (!target.tls) {
    beast::tcp_stream stream(executor);
    expire_at(stream, deadlines.next_step());
    auto [connect_error, endpoint] = co_await stream.async_connect(endpoints, kTuple);
    if (connect_error) co_return deadlines.failure(connect_error);
    co_return co_await exchange(stream, message, request, deadlines, want_body);
  }

  asio::ssl::stream<beast::tcp_stream> stream(executor, tls_client_context());
  if (!expect_tls_peer(stream.native_handle(), target.host)) co_return error(errc::api_unavailable);
  expire_at(stream, deadlines.next_step());
  auto [connect_error, endpoint] = co_await beast::get_lowest_layer(stream).async_connect(endpoints, kTuple);
  if (connect_error) co_return deadlines.failure(connect_error);
  expire_at(stream, deadlines.next_step());
  auto [handshake_error] = co_await stream.async_handshake(asio::ssl::stream_base::client, kTuple);
  if (handshake_error) co_return deadlines.failure(handshake_error);
  co_return co_await exchange(stream, message, request, deadlines, want_body);
}

}  // namespace nubrel::platform::http
