#include "platform/http/websocket_client.h"

#include <gtest/gtest.h>

#include "platform/http/testing/local_service.h"

namespace nubrel::platform::http {
namespace {

using boost::asio::awaitable;
using nubrel::platform::http::testing::LocalService;

constexpr const char* kAlice = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";
constexpr const char* kOrganization = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

class WebSocketClient : public LocalService {
 protected:
  std::string ticket() {
    const Json session = control("POST", "/control/sessions", Json{{"user_id", kAlice}});
    HttpRequest request;
    request.method = "POST";
    request.url = api_url_ + "/api/v1/events/ticket";
    request.headers.emplace_back("Authorization", "Bearer " + session.value("access_token", ""));
    request.body = Json{{"organization_id", kOrganization}}.dump();
    auto answer = run(client_.send(request));
    return parse_json_text(answer->body.value_or("{}"))->value("ticket", "");
  }

  std::string events_url() { return "wss" + api_url_.substr(5) + "/api/v1/events"; }
};

struct Seen {
  std::string ready;
  bool timed_out_and_still_open = false;
  std::string pushed;
  bool closed = false;
};

TEST_F(WebSocketClient, SendsTheTicketWaitsWithoutLosingTheConnectionAndSeesTheClose) {
  const std::string url = events_url();
  const std::string first_frame = ticket();
  std::promise<void> listening;
  std::promise<void> pushed;
  auto listen = [](std::string url, std::string ticket, std::promise<void>* listening,
                   std::promise<void>* pushed) -> awaitable<Seen> {
    Seen seen;
    auto connection = co_await connect_websocket(url, std::chrono::seconds(10));
    if (!connection.ok()) co_return seen;
    auto& socket = **connection;
    if (!(co_await socket.send_text(ticket)).ok()) co_return seen;
    auto ready = co_await socket.read(std::chrono::seconds(10));
    if (ready.ok()) seen.ready = ready->data;
    auto nothing = co_await socket.read(std::chrono::milliseconds(50));
    listening->set_value();
    auto next = co_await socket.read(std::chrono::seconds(10));
    seen.timed_out_and_still_open = !nothing.ok() && nothing.error() == "timeout" && next.ok();
    if (next.ok()) seen.pushed = next->data;
    pushed->set_value();
    auto end = co_await socket.read(std::chrono::seconds(10));
    seen.closed = end.ok() && end->kind == WebSocketFrame::Kind::closed;
    socket.drop();
    co_return seen;
  };
  std::promise<Seen> result;
  runtime_.spawn("listen", nubrel::platform::http::testing::deliver(listen(url, first_frame, &listening, &pushed), &result));
  auto outcome = result.get_future();

  listening.get_future().wait();
  control("POST", "/control/events/push", Json{{"text", "hello"}, {"organization_id", kOrganization}});
  pushed.get_future().wait();
  control("POST", "/control/events/close", Json{{"organization_id", kOrganization}});

  const Seen seen = outcome.get();
  EXPECT_EQ(parse_json_text(seen.ready).value_or(Json()).value("kind", ""), "ready");
  EXPECT_TRUE(seen.timed_out_and_still_open);
  EXPECT_EQ(seen.pushed, "hello");
  EXPECT_TRUE(seen.closed);
}

TEST_F(WebSocketClient, RefusesUrlsAndNamesItCannotTrust) {
  auto attempt = [](std::string url) -> awaitable<std::string> {
    auto connection = co_await connect_websocket(url, std::chrono::seconds(5));
    co_return connection.ok() ? std::string("connected") : connection.error().text();
  };
  EXPECT_EQ(run(attempt("https" + events_url().substr(3))), "connection_failed");
  EXPECT_EQ(run(attempt("wss://127.1:" + api_port() + "/api/v1/events")), "connection_failed");
}

}  // namespace
}  // namespace nubrel::platform::http
