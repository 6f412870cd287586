// The service client against the local service, with a credential store in memory.
#pragma once

#include <memory>
#include <optional>

#include "platform/http/testing/local_service.h"
#include "service/service_state.h"
#include "service/testing/memory_credential_store.h"

namespace nubrel::service::testing {

inline constexpr const char* kAlice = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";

class ServiceFixture : public platform::http::testing::LocalService {
 protected:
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

  std::unique_ptr<ServiceState> make_state(std::optional<Session> session, AccountHooks hooks = {},
                                           Timing timing = {}) {
    return std::make_unique<ServiceState>(api_url_, timing, store_, runtime_.blocking_executor(),
                                          std::move(session), std::move(hooks));
  }

  MemoryCredentialStore store_;
};

}  // namespace nubrel::service::testing
