// Tests against the local service that the test command starts (NUBREL_API_URL, its control
// API at NUBREL_SERVICE_CONTROL_URL, SSL_CERT_FILE trusting its test CA).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "platform/http/http_client.h"
#include "service/service_state.h"
#include "service/testing/memory_credential_store.h"

namespace nubrel::testing {

inline constexpr const char* kAlice = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";

template <class T>
boost::asio::awaitable<void> deliver(boost::asio::awaitable<T> task, std::promise<T>* result) {
  result->set_value(co_await std::move(task));
}

class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* api = std::getenv("NUBREL_API_URL");
    const char* control_url = std::getenv("NUBREL_SERVICE_CONTROL_URL");
    if (!api || !control_url) GTEST_SKIP() << "the local service is not running";
    api_url_ = api;
    control_url_ = control_url;
    control("DELETE", "/control/faults");
    const Json recorded = control("GET", "/control/requests");
    baseline_ = recorded.empty() ? 0 : recorded.back().value("seq", 0);
  }

  void TearDown() override {
    if (!control_url_.empty()) control("DELETE", "/control/faults");
  }

  // Runs a task on the runtime and waits for its value.
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    std::promise<T> result;
    runtime_.spawn("test", deliver(std::move(task), &result));
    return result.get_future().get();
  }

  Json control(const std::string& method, const std::string& path,
               const std::optional<Json>& body = std::nullopt) {
    HttpRequest request;
    request.method = method;
    request.url = control_url_ + path;
    if (body) request.body = body->dump();
    auto response = run(control_http_.send(request));
    if (!response.ok() || response->status / 100 != 2 || !response->body) {
      ADD_FAILURE() << method << " " << path << " failed";
      return Json();
    }
    return parse_json_text(*response->body).value_or(Json());
  }

  void fault(const Json& order) { control("POST", "/control/faults", order); }

  // A session of the local service, as a sign-in would have given it.
  Session open_session(std::optional<int> expires_in = std::nullopt) {
    Json order = {{"user_id", kAlice}};
    if (expires_in) order["expires_in"] = *expires_in;
    const Json answer = control("POST", "/control/sessions", order);
    Session session{answer.value("access_token", ""), answer.value("refresh_token", ""), std::nullopt};
    if (answer.contains("expires_at") && answer["expires_at"].is_number_integer()) {
      session.expires_at = answer["expires_at"].get<std::int64_t>();
    }
    return session;
  }

  // The API requests this test made to a path.
  Json requests_to(const std::string& path) {
    return control("GET", "/control/requests?since=" + std::to_string(baseline_) + "&path=" + path);
  }

  std::unique_ptr<ServiceState> make_state(std::optional<Session> session, AccountHooks hooks = {},
                                           Timing timing = {}) {
    return std::make_unique<ServiceState>(api_url_, timing, store_, runtime_.blocking_executor(),
                                          std::move(session), std::move(hooks));
  }

  Runtime runtime_{2, 1};
  MemoryCredentialStore store_;
  HttpClient control_http_{std::chrono::seconds(10)};
  std::string api_url_;
  std::string control_url_;
  std::int64_t baseline_ = 0;
};

}  // namespace nubrel::testing
