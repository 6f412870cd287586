// Tests against the local service that scripts/with-local-service starts for their program alone
// (NUBREL_API_URL, its control API at NUBREL_SERVICE_CONTROL_URL, SSL_CERT_FILE trusting its test
// CA), so that faults one scripts never reach another test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "platform/http/http_client.h"

namespace nubrel::platform::http::testing {

template <class T>
boost::asio::awaitable<void> deliver(boost::asio::awaitable<T> task, std::promise<T>* result) {
  result->set_value(co_await std::move(task));
}

class LocalService : public ::testing::Test {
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
    auto response = run(client_.send(request));
    if (!response.ok() || response->status / 100 != 2 || !response->body) {
      ADD_FAILURE() << method << " " << path << " failed";
      return Json();
    }
    return parse_json_text(*response->body).value_or(Json());
  }

  void fault(const Json& order) { control("POST", "/control/faults", order); }

  // The API requests this test made to a path.
  Json requests_to(const std::string& path) {
    return control("GET", "/control/requests?since=" + std::to_string(baseline_) + "&path=" + path);
  }

  std::string api_port() const { return api_url_.substr(api_url_.rfind(':') + 1); }

  Runtime runtime_{2, 1};
  HttpClient client_{std::chrono::seconds(10)};
  std::string api_url_;
  std::string control_url_;
  std::int64_t baseline_ = 0;
};

}  // namespace nubrel::platform::http::testing
