// The local service of the test command for the account tests: its control API and a service
// client signed in through a session made without the sign-in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "platform/http/http_client.h"
#include "service/service_state.h"
#include "service/testing/memory_credential_store.h"
#include "service/testing/service_fixture.h"
#include "service/testing/run_task.h"

namespace nubrel::testing {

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

  // The service client signed in as `user`.
  ServiceState& sign_in(const std::string& user, Timing timing = {}) {
    const Json answer = control("POST", "/control/sessions", Json{{"user_id", user}});
    Session session{answer.value("access_token", ""), answer.value("refresh_token", ""), std::nullopt};
    state_ = std::make_unique<ServiceState>(api_url(), timing, store_, runtime_.blocking_executor(),
                                            std::move(session), AccountHooks{});
    return *state_;
  }

  // The API requests made to exactly this path.
  Json requests(const std::string& path) { return control("GET", "/control/requests?path=" + path); }

  Runtime& runtime() { return runtime_; }
  HttpClient& http() { return http_; }

 private:
  Runtime runtime_{2, 1};
  HttpClient http_{std::chrono::seconds(12)};
  MemoryCredentialStore store_;
  std::unique_ptr<ServiceState> state_;
};

}  // namespace nubrel::testing
