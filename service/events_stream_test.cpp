#include "service/events_stream.h"

#include <gtest/gtest.h>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include <functional>
#include <future>
#include <thread>

#include "service/testing/account_fixture.h"

namespace nubrel::service {
namespace {

using testing::kOrganization;

bool eventually(const std::function<bool()>& condition,
                std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class EventsStream : public nubrel::service::testing::AccountTest {
 protected:
  void TearDown() override {
    if (state_) {
      boost::asio::post(executor_, [this] { stop_.emit(boost::asio::cancellation_type::terminal); });
      stopped_.get_future().wait();
    }
    AccountTest::TearDown();
  }

  ServiceState& start() {
    Timing timing;
    timing.events_retry_delay = std::chrono::milliseconds(100);
    timing.events_read_limit = std::chrono::milliseconds(200);
    auto& client = sign_in(timing);
    choose(kOrganization);
    state_.emplace(state_for(client));
    executor_ = runtime_.task_executor();
    boost::asio::co_spawn(executor_, events_socket(*state_),
                          boost::asio::bind_cancellation_slot(stop_.slot(), [this](std::exception_ptr) {
                            stopped_.set_value();
                          }));
    return client;
  }

  std::size_t open_sockets() { return control("GET", "/control/events").size(); }
  std::size_t tickets() { return requests_to("/api/v1/events/ticket").size(); }

  void push(const Json& frame) {
    control("POST", "/control/events/push", Json{{"frame", frame}});
  }

  std::optional<AccountState> state_;
  boost::asio::any_io_executor executor_;
  boost::asio::cancellation_signal stop_;
  std::promise<void> stopped_;
};

TEST_F(EventsStream, NetworkChangeOnTheServiceBecomesOneRefresh) {
  start();
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));
  const Json ticket = requests_to("/api/v1/events/ticket");
  ASSERT_EQ(ticket.size(), 1u);
  EXPECT_EQ(ticket[0]["body"], Json({{"organization_id", kOrganization}}));
  EXPECT_TRUE(ticket[0]["headers"].contains("Idempotency-Key"));

  control("POST", std::string("/control/networks/") + testing::kCommandNetwork, Json{{"name", "Command 2"}});
  ASSERT_TRUE(eventually([&] { return voice.connected().size() == 1 && radio.radio_refreshes == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(voice.connected().size(), 1u);
  EXPECT_EQ(radio.radio_refreshes, 1);
  EXPECT_EQ(requests_to("/api/v1/me/organizations").size(), 1u);
  EXPECT_EQ(open_sockets(), 1u);
}

TEST_F(EventsStream, EachFrameRefreshesWhatItsKindAsks) {
  start();
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));
  push({{"kind", "state.changed"}, {"change_kind", "radio_state"}});
  control("POST", "/control/events/push", Json{{"text", "not json"}});
  push({{"kind", "Network_update"}});
  push({{"change_kind", "group_renamed"}});
  ASSERT_TRUE(eventually([&] { return voice.connected().size() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(radio.radio_refreshes, 1);
  EXPECT_EQ(voice.connected().size(), 1u);
}

TEST_F(EventsStream, ABurstOfFramesIsOneRefreshAfterTheOneInFlight) {
  start();
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));
  // The first refresh is still waiting for the service while the whole burst arrives.
  control("POST", "/control/faults", Json{{"path", "/api/v1/me/organizations"}, {"delay_ms", 1000}, {"times", 1}});
  control("POST", "/control/events/push", Json{{"frame", {{"kind", "state.changed"}}}, {"times", 300}});
  ASSERT_TRUE(eventually([&] { return voice.connected().size() == 2; }));
  EXPECT_FALSE(eventually([&] { return voice.connected().size() > 2; }, std::chrono::seconds(1)));
  EXPECT_EQ(requests_to("/api/v1/me/organizations").size(), 2u);
}

TEST_F(EventsStream, ConnectionFollowsTheOrganizationAndTheSession) {
  auto& client = start();
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));

  choose(std::nullopt);
  ASSERT_TRUE(eventually([&] { return open_sockets() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tickets(), 1u) << "no ticket without an organisation";

  choose(kOrganization);
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));
  EXPECT_EQ(tickets(), 2u);

  control("POST", "/control/events/close", Json::object());
  ASSERT_TRUE(eventually([&] { return tickets() == 3u && open_sockets() == 1; }));

  const bool was_signed_in = run([&]() -> boost::asio::awaitable<bool> {
    auto session = co_await client.session.lock();
    const bool present = session->has_value();
    session->reset();
    co_return present;
  }());
  ASSERT_TRUE(was_signed_in);
  ASSERT_TRUE(eventually([&] { return open_sockets() == 0; })) << "signing out closes the connection";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tickets(), 3u);
}

TEST_F(EventsStream, RefusedTicketsAreRetried) {
  control("POST", "/control/faults",
                  Json{{"path", "/api/v1/events/ticket"}, {"status", 503}, {"body", {{"code", "api_unavailable"}}}, {"times", 2}});
  start();
  ASSERT_TRUE(eventually([&] { return open_sockets() == 1; }));
  EXPECT_EQ(tickets(), 3u);
}

}  // namespace
}  // namespace nubrel::service
