// The real program against the local service: signing in through the page stores the session in
// the keyring, and the next start is signed in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/testing/program.h"
#include "base/testing/temp_folder.h"
#include "platform/http/testing/local_service.h"
#include "service/session_store.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::Program;

constexpr char kAlice[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";

// A browser that accepts every https address and shows nothing: the test approves instead.
void install_silent_browser(const std::filesystem::path& data, const std::filesystem::path& config) {
  std::filesystem::create_directories(data / "applications");
  std::filesystem::create_directories(config);
  std::ofstream(data / "applications" / "nubrel-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/true %u\n"
         "MimeType=x-scheme-handler/https;\n";
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=nubrel-test-browser.desktop\n";
}

class ServiceGuiTest : public nubrel::platform::http::testing::LocalService {
 protected:
  void SetUp() override {
    nubrel::platform::http::testing::LocalService::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
    control("POST", "/control/reset");
    store_ = nubrel::platform::keychain::make_secret_service_store();
    if (!store_->open().ok()) GTEST_SKIP() << "needs an unlocked keyring (scripts/test-env)";
    nubrel::service::delete_stored_session(*store_);
    install_silent_browser(folder_ / "data", folder_ / "config");
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("NUBREL_TEST_PROBE", NUBREL_SIGNIN_PROBE, 1);
  }

  void TearDown() override {
    if (store_) nubrel::service::delete_stored_session(*store_);
    nubrel::platform::http::testing::LocalService::TearDown();
  }

  // Approves the sign-in the program started, once the service has it.
  bool approve_pending_sign_in() {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      const nubrel::Json pending = control("GET", "/control/auth/pending");
      if (pending.is_array() && !pending.empty()) {
        control("POST", "/control/auth/approve", nubrel::Json{{"user_id", kAlice}});
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  nubrel::testing::TempFolder folder_;
  std::unique_ptr<nubrel::platform::keychain::CredentialStore> store_;
};

TEST_F(ServiceGuiTest, SigningInThroughThePageLastsOverARestart) {
  {
    Program first;
    ASSERT_GT(first.pid(), 0);
    auto me = first.probe("main", "me");
    ASSERT_TRUE(me) << "the page never asked the service";
    EXPECT_EQ((*me)["error"], "session_required");
    ASSERT_TRUE(first.probe("main", "clicked"));
    ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
    auto signed_in = first.probe("main", "signed-in");
    ASSERT_TRUE(signed_in) << "the page stayed at its welcome";

    auto stored = nubrel::service::read_stored_session(*store_);
    ASSERT_TRUE(stored) << "no session in the keyring";
    EXPECT_FALSE(stored->access_token.empty());
  }

  Program second;
  ASSERT_GT(second.pid(), 0);
  auto me = second.probe("main", "me");
  ASSERT_TRUE(me);
  EXPECT_EQ((*me)["ok"]["id"], kAlice) << *me;
  EXPECT_TRUE(second.probe("main", "signed-in"));
}

}  // namespace
