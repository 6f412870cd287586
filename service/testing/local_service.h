// The local service of the test command: its control API, sessions made without a sign-in, and a
// client that calls the API with a fixed bearer token.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "platform/http/http_client.h"
#include "service/api_client.h"
#include "service/testing/run_task.h"

namespace nubrel::testing {

inline constexpr char kAlice[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";
inline constexpr char kBruno[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e02";
inline constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";
inline constexpr char kLapsedOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d02";
inline constexpr char kOpenSpaceOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d03";
inline constexpr char kCommandNetwork[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01";
inline constexpr char kOpenSpaceCode[] = "demo-open-space-invitation-code-0123456789abcdef";

inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class BearerApiClient final : public ApiClient {
 public:
  BearerApiClient(HttpClient& http, std::string base_url, std::string token)
      : http_(http), base_url_(std::move(base_url)), token_(std::move(token)) {}

  boost::asio::awaitable<Result<Json>> request(std::string method, std::string path,
                                               std::optional<Json> body) override {
    HttpRequest request{method, base_url_ + path, {{"Authorization", "Bearer " + token_}}};
    if (body) request.body = body->dump();
    if (method == "POST") request.headers.emplace_back("Idempotency-Key", "7d4b9a3e-1111-4c2a-9e55-000000000001");
    auto answer = co_await http_.send(request);
    if (!answer.ok()) co_return answer.error();
    if (!answer->body) co_return error("invalid_response");
    auto json = parse_json_text(*answer->body);
    if (!json.ok()) co_return error("invalid_response");
    if (answer->status >= 200 && answer->status < 300) co_return *json;
    if (json->is_object() && json->contains("code") && (*json)["code"].is_string()) {
      co_return error((*json)["code"].get<std::string>());
    }
    co_return error("request_failed");
  }

 private:
  HttpClient& http_;
  std::string base_url_;
  std::string token_;
};

// Tests that use it skip when it is not running and start from the seed.
class LocalService {
 public:
  static bool running() { return !api_url().empty() && !control_url().empty(); }

  static std::string api_url() { return environment("NUBREL_API_URL"); }
  static std::string control_url() { return environment("NUBREL_SERVICE_CONTROL_URL"); }

  Json control(const std::string& method, const std::string& path, std::optional<Json> body = std::nullopt) {
    HttpRequest request{method, control_url() + path};
    if (body) request.body = body->dump();
    auto answer = run_task(runtime_, http_.send(request));
    EXPECT_TRUE(answer.ok() && answer->body) << path;
    if (!answer.ok() || !answer->body) return nullptr;
    EXPECT_LT(answer->status, 300u) << path << " " << *answer->body;
    return Json::parse(*answer->body);
  }

  // An API client signed in as `user`.
  BearerApiClient& sign_in(const std::string& user) {
    const Json session = control("POST", "/control/sessions", Json{{"user_id", user}});
    api_.emplace(http_, api_url(), session.value("access_token", ""));
    return *api_;
  }

  Json requests(const std::string& path) {
    return control("GET", "/control/requests?path=" + path);
  }

  Runtime& runtime() { return runtime_; }
  HttpClient& http() { return http_; }

 private:
  Runtime runtime_{2, 1};
  HttpClient http_{std::chrono::seconds(12)};
  std::optional<BearerApiClient> api_;
};

}  // namespace nubrel::testing
