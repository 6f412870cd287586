// The sign-in fixture for programs that join rooms: the local livekit-server they join them on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/testing/sign_in_fixture.h"
#include "base/json.h"
#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::app::testing {

// The seed has the member joined to it; its room is named by its id.
inline constexpr char kCommandNetwork[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01";

class SignInRoomsGuiTest : public SignInGuiTest {
 protected:
  using SignInGuiTest::SignInGuiTest;

  void SetUp() override {
    SignInGuiTest::SetUp();
    if (IsSkipped()) return;
    livekit_ = platform::livekit::testing::LivekitServer::from_environment();
    if (!livekit_) GTEST_SKIP() << "needs the local livekit-server (scripts/test-env)";
  }

  // The seeded network of that name, as the service holds it now; its room is named by its id.
  Json network_named(const std::string& name) {
    const Json state = control("GET", "/control/state");
    if (!state.is_object() || !state.contains("networks")) return Json::object();
    for (const auto& [id, network] : state["networks"].items()) {
      if (network.value("name", "") == name) return network;
    }
    return Json::object();
  }

  // `network`'s room among those of a diagnostics snapshot.
  static std::optional<Json> room_record(const Json& diagnostics, std::string_view network) {
    for (const Json& record : diagnostics.value("network", Json::array())) {
      if (record.value("network_id", "") == network) return record;
    }
    return std::nullopt;
  }

  std::optional<platform::livekit::testing::LivekitServer> livekit_;
};

}  // namespace nubrel::app::testing
