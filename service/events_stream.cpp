#include "service/events_stream.h"

#include <chrono>
#include <optional>
#include <string>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/coalesced_request.h"
#include "base/timeout.h"
#include "platform/http/websocket_client.h"
#include "service/api_request.h"
#include "service/event_kind.h"
#include "service/organizations.h"

namespace nubrel::service {

namespace {

using boost::asio::awaitable;

constexpr auto kConnectLimit = std::chrono::seconds(12);
constexpr std::size_t kMessageLimit = 1024 * 1024;

awaitable<bool> signed_in(ServiceState& service) {
  auto session = co_await service.session.lock();
  co_return session->has_value();
}

std::optional<Uuid> selected_organization(AccountState& state) {
  return state.prefs.with([](const settings::Preferences& live) { return live.organization; });
}

std::string ticket_of(const Json& answer) {
  if (!answer.is_object()) return {};
  auto found = answer.find("ticket");
  return found != answer.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the frames ask for; a busy stream's frames collapse into one refresh of each kind at a time.
struct StreamRefreshes {
  CoalescedRequest organizations;
  CoalescedRequest radio;
};

void handle_text(StreamRefreshes& refreshes, const std::string& text) {
  const auto asked = refreshes_for_frame(text);
  if (asked.organizations) refreshes.organizations.request();
  if (asked.radio) refreshes.radio.request();
}

awaitable<void> serve_organization_refreshes(AccountState& state, CoalescedRequest& requests) {
  for (;;) {
    const bool requested = co_await requests.next();
    if (!requested) co_return;
    (void)co_await refresh_organizations(state);
  }
}

awaitable<void> serve_radio_refreshes(AccountState& state, CoalescedRequest& requests) {
  for (;;) {
    const bool requested = co_await requests.next();
    if (!requested) co_return;
    co_await state.radio.refresh_radio_state();
  }
}

// Until the organisation changes, the member signs out, or the connection ends.
awaitable<void> listen(AccountState& state, StreamRefreshes& refreshes, platform::http::WebSocketConnection& connection,
                       const Uuid& organization) {
  for (;;) {
    if (selected_organization(state) != organization) co_return;
    if (!co_await signed_in(state.service)) co_return;
    auto frame = co_await connection.read(state.service.timing.events_read_limit);
    if (!frame.ok()) {
      if (frame.error() == errc::timeout) continue;
      co_return;
    }
    if (frame->kind == platform::http::WebSocketFrame::Kind::closed || frame->data.size() > kMessageLimit) co_return;
    if (frame->kind == platform::http::WebSocketFrame::Kind::text) handle_text(refreshes, frame->data);
  }
}

awaitable<void> attempt(AccountState& state, StreamRefreshes& refreshes) {
  if (!co_await signed_in(state.service)) co_return;
  const auto organization = selected_organization(state);
  if (!organization) co_return;
  Json order = Json::object();
  order["organization_id"] = uuid_text(*organization);
  auto ticket = co_await api_request(state.service, "POST", "/api/v1/events/ticket", std::move(order));
  if (!ticket.ok()) co_return;
  auto url = events_url(state.service.api_base_url);
  if (!url.ok()) co_return;
  auto connection = co_await platform::http::connect_websocket(*url, kConnectLimit);
  if (!connection.ok()) co_return;
  auto sent = co_await (*connection)->send_text(ticket_of(*ticket));
  if (sent.ok()) co_await listen(state, refreshes, **connection, *organization);
  (*connection)->drop();
}

awaitable<void> keep_connected(AccountState& state, StreamRefreshes& refreshes) {
  for (;;) {
    co_await sleep_for(state.service.timing.events_retry_delay);
    co_await attempt(state, refreshes);
  }
}

}  // namespace

awaitable<void> events_socket(AccountState& state) {
  using namespace boost::asio::experimental::awaitable_operators;
  const auto executor = co_await boost::asio::this_coro::executor;
  StreamRefreshes refreshes{CoalescedRequest(executor), CoalescedRequest(executor)};
  // The refreshes run beside the reading, which never waits for them, and end with it.
  co_await (keep_connected(state, refreshes) && serve_organization_refreshes(state, refreshes.organizations) &&
            serve_radio_refreshes(state, refreshes.radio));
}

}  // namespace nubrel::service
