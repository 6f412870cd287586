// The sign-in fixture for programs that join rooms: the local livekit-server they join them on.
#pragma once

#include <optional>

#include "app/testing/sign_in_fixture.h"
#include "platform/livekit/testing/livekit_server.h"

namespace nubrel::app::testing {

class SignInRoomsGuiTest : public SignInGuiTest {
 protected:
  using SignInGuiTest::SignInGuiTest;

  void SetUp() override {
    SignInGuiTest::SetUp();
    if (IsSkipped()) return;
    livekit_ = platform::livekit::testing::LivekitServer::from_environment();
    if (!livekit_) GTEST_SKIP() << "needs the local livekit-server (scripts/test-env)";
  }

  std::optional<platform::livekit::testing::LivekitServer> livekit_;
};

}  // namespace nubrel::app::testing
