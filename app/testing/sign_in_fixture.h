// The real program against the local service with a fresh keyring entry, and a browser that
// shows nothing: the test approves the sign-in the page starts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "base/testing/temp_folder.h"
#include "platform/http/testing/local_service.h"
#include "service/session_store.h"

namespace nubrel::app::testing {

inline constexpr char kAlice[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";

// `probe` is the script the program runs at document end.
class SignInGuiTest : public nubrel::platform::http::testing::LocalService {
 protected:
  explicit SignInGuiTest(const char* probe) : probe_(probe) {}

  void SetUp() override {
    LocalService::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
    control("POST", "/control/reset");
    store_ = platform::keychain::make_system_credential_store();
    if (!store_->open().ok()) GTEST_SKIP() << "needs an unlocked keyring (scripts/test-env)";
    service::delete_stored_session(*store_);
    install_silent_browser(folder_ / "data", folder_ / "config");
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("NUBREL_TEST_PROBE", probe_, 1);
  }

  void TearDown() override {
    if (store_) service::delete_stored_session(*store_);
    LocalService::TearDown();
  }

  // Approves the sign-in the program started, once the service has it.
  bool approve_pending_sign_in() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const nubrel::Json pending = control("GET", "/control/auth/pending");
      if (pending.is_array() && !pending.empty()) {
        control("POST", "/control/auth/approve", nubrel::Json{{"user_id", kAlice}});
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  nubrel::testing::TempFolder folder_;
  std::unique_ptr<platform::keychain::CredentialStore> store_;

 private:
  // Accepts every https address and shows nothing.
  static void install_silent_browser(const std::filesystem::path& data, const std::filesystem::path& config) {
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    std::ofstream(data / "applications" / "nubrel-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/true %u\n"
           "MimeType=x-scheme-handler/https;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=nubrel-test-browser.desktop\n";
  }

  const char* probe_;
};

}  // namespace nubrel::app::testing
