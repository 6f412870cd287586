// The shared state of the account operations with recording stand-ins for the voice rooms, the
// engine's transmit targets, the radio and the push-to-talk latch, over a temporary app folder.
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
#include "service/testing/local_service.h"
#include "settings/preferences_store.h"
#include "settings/testing/app_folder_fixture.h"

namespace nubrel::testing {

class RecordingVoiceRooms final : public VoiceRooms {
 public:
  boost::asio::awaitable<Status> connect_voice(Preferences, Json networks) override {
    overlapping_ = overlapping_ || busy_.exchange(true);
    co_await sleep_for(std::chrono::milliseconds(50));
    busy_ = false;
    std::lock_guard lock(mutex_);
    connected_.push_back(std::move(networks));
    co_return Status{};
  }
  boost::asio::awaitable<void> disconnect_voice() override {
    ++disconnects_;
    if (during_disconnect) during_disconnect();
    co_return;
  }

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

class RecordingTransmitTargets final : public TransmitTargets {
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
  std::atomic<bool> latched = false;
  std::atomic<int> clears = 0;
};

class AccountTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    if (!LocalService::running()) GTEST_SKIP() << "the local service is not running";
    service.control("POST", "/control/reset");
  }

  AccountState state_for(ServiceState& client) {
    return AccountState{client, prefs, refresh_lock, organization_name, user_name, voice_permissions,
                        joined_networks, networks, speakers, latch, transmit, voice, radio, events};
  }

  void choose(std::optional<std::string> organization, std::optional<std::string> token = std::nullopt) {
    prefs.with([&](Preferences& live) {
      live.organization = organization ? std::optional<Uuid>(*parse_uuid(*organization)) : std::nullopt;
      live.open_nubrel_token = std::move(token);
    });
  }

  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : events.events()) names.push_back(event.name);
    return names;
  }

  std::optional<Preferences> saved_preferences() const {
    return parse_preferences_text(app_file_text(kPreferencesFile));
  }

  LocalService service;
  Guarded<Preferences> prefs{default_preferences()};
  AsyncLock refresh_lock;
  Guarded<std::string> organization_name{"Organisation"};
  Guarded<std::string> user_name;
  Guarded<std::map<Uuid, VoicePermission>> voice_permissions;
  Guarded<std::vector<Json>> joined_networks;
  Guarded<std::vector<Json>> networks;
  Guarded<std::map<std::string, std::vector<std::string>>> speakers;
  RecordingLatch latch;
  RecordingTransmitTargets transmit;
  RecordingVoiceRooms voice;
  RecordingRadio radio;
  RecordingEventSink events;
};

}  // namespace nubrel::testing
