#include "service/api_request.h"

#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/timeout.h"
#include "service/testing/service_fixture.h"

namespace nubrel::service {
namespace {

using boost::asio::awaitable;
using nubrel::service::testing::ServiceFixture;

std::int64_t now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

class ApiRequest : public ServiceFixture {};

TEST_F(ApiRequest, EveryOutcomeBecomesTheAnswerOrOneCode) {
  struct Row {
    const char* name;
    Json fault;  // null: the service answers itself
    std::string method = "GET";
    std::string path = "/api/v1/me";
    std::optional<std::string> code;  // nothing: success
  };
  const std::vector<Row> rows = {
      {"the service's own answer", nullptr},
      {"lower-case method", nullptr, "get", "/api/v1/me", "invalid_request"},
      {"PUT", nullptr, "PUT", "/api/v1/me", "invalid_request"},
      {"short path", nullptr, "GET", "/api/v1", "invalid_request"},
      {"other version", nullptr, "GET", "/api/v2/me", "invalid_request"},
      {"parent step", nullptr, "GET", "/api/v1/a/../me", "invalid_request"},
      {"connection dropped", {{"mode", "close"}}, "GET", "/api/v1/me", "api_unavailable"},
      {"empty 200", {{"status", 200}, {"body_text", ""}}, "GET", "/api/v1/me", "invalid_response"},
      {"204", {{"status", 204}}, "GET", "/api/v1/me", "invalid_response"},
      {"JSON null", {{"status", 200}, {"body_text", "null"}}},
      {"nested too deeply", {{"status", 200}, {"body_text", std::string(200, '[') + std::string(200, ']')}}, "GET",
       "/api/v1/me", "invalid_response"},
      {"HTML error", {{"status", 500}, {"body_text", "<html>oops</html>"}, {"content_type", "text/html"}},
       "GET", "/api/v1/me", "invalid_response"},
      {"service code", {{"status", 500}, {"body", {{"code", "permission_denied"}}}}, "GET", "/api/v1/me",
       "permission_denied"},
      {"403 passes its code", {{"status", 403}, {"body", {{"code", "subscription_required"}}}}, "GET",
       "/api/v1/me", "subscription_required"},
      {"429 is not special", {{"status", 429}, {"body", {{"code", "server_busy"}}}}, "GET", "/api/v1/me",
       "server_busy"},
      // Only the client's own refresh ends a session; any other text is no code of ours.
      {"a session code from the service", {{"status", 500}, {"body", {{"code", "session_required"}}}}, "GET",
       "/api/v1/me", "api_unavailable"},
      {"an expiry from the service", {{"status", 403}, {"body", {{"code", "session_expired"}}}}, "GET", "/api/v1/me",
       "api_unavailable"},
      {"a text outside the catalogue", {{"status", 400}, {"body", {{"code", "slow_down"}}}}, "GET", "/api/v1/me",
       "api_unavailable"},
      {"markup as a code", {{"status", 400}, {"body", {{"code", "<img src=x onerror=alert(1)>"}}}}, "GET",
       "/api/v1/me", "api_unavailable"},
      {"numeric code", {{"status", 500}, {"body", {{"code", 5}}}}, "GET", "/api/v1/me", "request_failed"},
      {"no code", {{"status", 400}, {"body", {{"error", "x"}}}}, "GET", "/api/v1/me", "request_failed"},
      {"array body", {{"status", 404}, {"body", Json::array({"code"})}}, "GET", "/api/v1/me", "request_failed"},
      {"cut off mid body", {{"status", 200}, {"body", {{"a", 1}}}, {"mode", "hang_mid_body"}, {"hang_ms", 60000}},
       "GET", "/api/v1/me", "invalid_response"},
  };
  Timing timing;
  timing.http_request_limit = std::chrono::milliseconds(1500);
  auto state = make_state(open_session(), {}, timing);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.fault.is_null()) {
      Json order = row.fault;
      order["path"] = row.path;
      order["times"] = 1;
      fault(order);
    }
    auto result = run(api_request(*state, row.method, row.path, std::nullopt));
    if (row.code) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), *row.code);
    } else {
      ASSERT_TRUE(result.ok()) << result.error().text();
    }
    control("DELETE", "/control/faults");
  }
  auto held = state->session.try_lock();
  ASSERT_TRUE(held);
  EXPECT_TRUE((*held)->has_value()) << "no answer of the service signed the member out";
}

TEST_F(ApiRequest, SignedOutSendsNothing) {
  auto state = make_state(std::nullopt);
  auto result = run(api_request(*state, "POST", "/api/v1/telemetry", Json::object()));
  EXPECT_EQ(result.error(), "session_required");
  EXPECT_TRUE(requests_to("/api/v1/telemetry").empty());
}

TEST_F(ApiRequest, PostsCarryOneFreshKeyEachAndTheResendAfter401KeepsIt) {
  const std::string path = "/api/v1/test-echo";
  fault({{"path", path}, {"status", 401}, {"body", {{"code", "session_expired"}}}, {"times", 1}});
  fault({{"path", path}, {"status", 200}, {"body", Json::object()}});
  auto state = make_state(open_session());
  ASSERT_TRUE(run(api_request(*state, "POST", path, Json{{"x", 1}})).ok());
  ASSERT_TRUE(run(api_request(*state, "POST", path, std::nullopt)).ok());
  ASSERT_TRUE(run(api_request(*state, "GET", path, std::nullopt)).ok());

  const Json sent = requests_to(path);
  ASSERT_EQ(sent.size(), 4u);
  auto key = [&](std::size_t i) { return sent[i]["headers"].value("Idempotency-Key", ""); };
  auto token = [&](std::size_t i) { return sent[i]["headers"].value("Authorization", ""); };
  EXPECT_EQ(key(0).size(), 36u);
  EXPECT_EQ(key(0), key(1)) << "the resend keeps its key";
  EXPECT_NE(token(0), token(1)) << "the resend uses the refreshed token";
  EXPECT_NE(key(2), key(0));
  EXPECT_FALSE(sent[3]["headers"].contains("Idempotency-Key"));
  EXPECT_EQ(sent[0]["body"], (Json{{"x", 1}}));
  EXPECT_EQ(requests_to("/api/v1/auth/session/refresh").size(), 1u);
}

TEST_F(ApiRequest, FiveRequestsRefusedTogetherShareOneRefresh) {
  const Session session = open_session();
  control("POST", "/control/sessions/expire", Json{{"access_token", session.access_token}});
  auto state = make_state(session);

  auto five = [](ServiceState* state) -> awaitable<std::vector<Result<Json>>> {
    std::vector<std::future<Result<Json>>> pending;
    std::vector<std::promise<Result<Json>>> promises(5);
    auto executor = co_await boost::asio::this_coro::executor;
    for (auto& promise : promises) {
      boost::asio::co_spawn(boost::asio::make_strand(executor),
                            nubrel::platform::http::testing::deliver(api_request(*state, "GET", "/api/v1/me", std::nullopt), &promise),
                            boost::asio::detached);
      pending.push_back(promise.get_future());
    }
    std::vector<Result<Json>> results;
    for (auto& future : pending) {
      while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        co_await sleep_for(std::chrono::milliseconds(5));
      }
      results.push_back(future.get());
    }
    co_return results;
  };
  const auto results = run(five(state.get()));
  for (const auto& result : results) EXPECT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(requests_to("/api/v1/auth/session/refresh").size(), 1u);
  EXPECT_EQ(requests_to("/api/v1/me").size(), 10u);
  auto stored = store_.secret({"com.nubrel.app", "discord-session"});
  ASSERT_TRUE(stored);
  EXPECT_NE(read_session(*stored)->access_token, session.access_token);
  EXPECT_EQ(state->session_generation.load(), 0u) << "a refresh is not a new sign-in";
}

TEST_F(ApiRequest, TokenAboutToExpireIsRefreshedFirst) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> expires_in;
    std::size_t refreshes;
  };
  const std::vector<Case> cases = {
      {"already expired", -10, 1},
      {"within the margin", 30, 1},
      {"well ahead", 600, 0},
      {"no expiry", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session = open_session();
    session.expires_at = c.expires_in ? std::optional(now_seconds() + *c.expires_in) : std::nullopt;
    auto state = make_state(session);
    const auto before = requests_to("/api/v1/auth/session/refresh").size();
    EXPECT_TRUE(run(api_request(*state, "GET", "/api/v1/me", std::nullopt)).ok());
    EXPECT_EQ(requests_to("/api/v1/auth/session/refresh").size() - before, c.refreshes);
  }
}

TEST_F(ApiRequest, RefreshOutcomes) {
  struct Case {
    const char* name;
    Json fault;
    const char* code;
    bool signed_out;
  };
  const std::vector<Case> cases = {
      {"refused with 401", {{"status", 401}, {"body", {{"code", "session_expired"}}}}, "session_expired", true},
      {"refused with 403", {{"status", 403}}, "session_expired", true},
      {"rate limited", {{"status", 429}}, "rate_limited", false},
      {"server error", {{"status", 502}, {"body_text", "not read"}}, "api_unavailable", false},
      {"no access token", {{"status", 200}, {"body", {{"refresh_token", "r"}}}}, "invalid_response", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.fault.is_null()) {
      Json order = c.fault;
      order["path"] = "/api/v1/auth/session/refresh";
      order["times"] = 1;
      fault(order);
    }
    Session session = open_session();
    session.expires_at = now_seconds();
    int ptt_cleared = 0;
    AccountHooks hooks;
    hooks.clear_ptt_target = [&] { ++ptt_cleared; };
    auto state = make_state(session, std::move(hooks));

    auto result = run(api_request(*state, "GET", "/api/v1/me", std::nullopt));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.code);
    auto held = state->session.try_lock();
    ASSERT_TRUE(held);
    EXPECT_EQ(!(*held)->has_value(), c.signed_out);
    EXPECT_EQ(state->session_generation.load(), c.signed_out ? 1u : 0u);
    EXPECT_EQ(ptt_cleared, c.signed_out ? 1 : 0);
    if (!c.signed_out) {
      EXPECT_EQ((**held)->access_token, session.access_token);
    }
    control("DELETE", "/control/faults");
  }
}

TEST_F(ApiRequest, WithoutAKeyringARefreshedSessionServesFromMemory) {
  for (bool available : {false, true}) {
    SCOPED_TRACE(available ? "a keyring that refuses writes" : "no keyring");
    store_.set_available(available);
    store_.refuse_writes(true);
    Session session = open_session();
    session.expires_at = now_seconds();
    auto state = make_state(session);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(run(api_request(*state, "GET", "/api/v1/me", std::nullopt)).ok());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("signed in for this run only"), std::string::npos);
    auto held = state->session.try_lock();
    EXPECT_NE((**held)->access_token, session.access_token) << "the new tokens are in use";
    store_.set_available(true);
    store_.refuse_writes(false);
  }
}

TEST_F(ApiRequest, HungAnswerEndsAtTheRequestLimit) {
  Timing timing;
  timing.http_request_limit = std::chrono::milliseconds(300);
  fault({{"path", "/api/v1/me"}, {"mode", "hang_before_headers"}, {"hang_ms", 60000}, {"times", 1}});
  auto state = make_state(open_session(), {}, timing);
  EXPECT_EQ(run(api_request(*state, "GET", "/api/v1/me", std::nullopt)).error(), "api_unavailable");
}

TEST_F(ApiRequest, SignOutDuringTheRequestMakesItSessionRequired) {
  fault({{"path", "/api/v1/me"}, {"delay_ms", 1500}, {"times", 1}});
  auto state = make_state(open_session());
  std::promise<Result<Json>> result;
  runtime_.spawn("request", nubrel::platform::http::testing::deliver(api_request(*state, "GET", "/api/v1/me", std::nullopt), &result));
  for (int tries = 0; tries < 200 && requests_to("/api/v1/me").empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto sign_out = [](ServiceState* state) -> awaitable<bool> {
    auto held = co_await state->session.lock();
    ++state->session_generation;
    held->reset();
    co_return true;
  };
  run(sign_out(state.get()));
  EXPECT_EQ(result.get_future().get().error(), "session_required");
}

}  // namespace
}  // namespace nubrel::service
