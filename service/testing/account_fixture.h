// The shared state of the account operations with recording stand-ins for the voice rooms, the
// engine's transmit targets, the radio and the push-to-talk latch, over a temporary app folder,
// against the local service started from its seed.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/async_lock.h"
#include "base/timeout.h"
#include "service/account_state.h"
#include "base/testing/temp_folder.h"
#include "service/testing/service_fixture.h"
#include "settings/preferences_store.h"
#include "base/testing/environment.h"
#include "platform/files/app_folder.h"

namespace nubrel::service::testing {

inline constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";
inline constexpr char kLapsedOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d02";
inline constexpr char kOpenSpaceOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d03";
inline constexpr char kCommandNetwork[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01";
inline constexpr char kOpenSpaceCode[] = "demo-open-space-invitation-code-0123456789abcdef";

class RecordingVoiceRooms final : public VoiceRooms {
 public:
  boost::asio::awaitable<Status> connect_voice(settings::Preferences, NetworkList networks) override {
    overlapping_ = overlapping_ || busy_.exchange(true);
    co_await sleep_for(std::chrono::milliseconds(50));
    busy_ = false;
    std::lock_guard lock(mutex_);
    connected_.push_back(Json(std::move(networks.written)));
    co_return Status{};
  }
  boost::asio::awaitable<void> disconnect_voice() override {
    ++disconnects_;
    if (during_disconnect) during_disconnect();
    co_return;
  }
  void apply_network_settings(const settings::Preferences&) override {}

  std::vector<Json> connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
  }
  int disconnects() const { return disconnects_; }
  bool overlapped() const { return overlapping_; }

  std::function<void()> during_disconnect;

 private:
  mutable std::mutex mutex_;
  std::vector<Json> connected_;
  std::atomic<int> disconnects_ = 0;
  std::atomic<bool> busy_ = false;
  std::atomic<bool> overlapping_ = false;
};

class RecordingTransmitTargets final : public settings::TransmitTargets {
 public:
  void set_voice_activation_network(std::optional<Uuid> network) override {
    if (!network) ++clears;
  }
  void set_ptt_target(std::optional<Uuid> network) override {
    if (!network) ++clears;
  }
  std::atomic<int> clears = 0;
};

class RecordingRadio final : public RadioTransport {
 public:
  boost::asio::awaitable<void> reset_radio_transport() override {
    ++resets;
    running = false;
    co_return;
  }
  bool is_radio_transport_running() override { return running; }
  std::optional<std::string> current_broadcast_media() override { return std::nullopt; }
  boost::asio::awaitable<void> refresh_radio_state() override {
    ++radio_refreshes;
    co_return;
  }
  std::atomic<int> resets = 0;
  std::atomic<int> radio_refreshes = 0;
  std::atomic<bool> running = false;
};

class RecordingLatch final : public PttLatchAccess {
 public:
  bool has_target() override { return latched; }
  void clear_ptt_latch() override { ++clears; }
  void release_network(const Uuid&) override {}
  std::atomic<bool> latched = false;
  std::atomic<int> clears = 0;
};

class AccountTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    baseline_ = 0;
    if (const char* old = std::getenv(kParentVariable)) saved_data_home_ = old;
    nubrel::testing::set_environment(kParentVariable, app_data_.path().string());
  }

  void TearDown() override {
    if (saved_data_home_) {
      nubrel::testing::set_environment(kParentVariable, *saved_data_home_);
    } else {
      nubrel::testing::unset_environment(kParentVariable);
    }
    ServiceFixture::TearDown();
  }

  // The service client signed in as the seed's first member.
  ServiceState& sign_in(Timing timing = {}) {
    account_client_ = make_state(open_session(), {}, timing);
    return *account_client_;
  }

  AccountState state_for(ServiceState& client) {
    return AccountState{client, prefs, account, latch, transmit, voice, radio, events};
  }

  void choose(std::optional<std::string> organization, std::optional<std::string> token = std::nullopt) {
    prefs.with([&](settings::Preferences& live) {
      live.organization = organization ? std::optional<Uuid>(*parse_uuid(*organization)) : std::nullopt;
      live.open_nubrel_token = std::move(token);
    });
  }

  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : events.events()) names.push_back(event.name);
    return names;
  }

  std::optional<settings::Preferences> saved_preferences() const {
    return settings::parse_preferences_text(nubrel::testing::read_file(app_data_.path() / "com.nubrel.app" / settings::kPreferencesFile));
  }

  static constexpr const char* kParentVariable = platform::files::kAppDataParentVariable;

  nubrel::testing::TempFolder app_data_;
  std::optional<std::string> saved_data_home_;
  std::unique_ptr<ServiceState> account_client_;
  Guarded<settings::Preferences> prefs{settings::default_preferences()};
  Account account{"Organisation"};
  AsyncLock& refresh_lock = account.refresh_lock;
  Guarded<std::string>& organization_name = account.organization_name;
  Guarded<std::string>& user_name = account.user_name;
  Guarded<std::map<Uuid, VoicePermission>>& voice_permissions = account.voice_permissions;
  Guarded<std::vector<NetworkRecord>>& joined_networks = account.joined_networks;
  Guarded<std::vector<Json>>& networks = account.networks;
  Guarded<std::map<std::string, std::vector<std::string>>>& speakers = account.speakers;
  RecordingLatch latch;
  RecordingTransmitTargets transmit;
  RecordingVoiceRooms voice;
  RecordingRadio radio;
  RecordingEventSink events;
};

}  // namespace nubrel::service::testing
