// The radio against the local service: Alice signed in, the demo organisation selected, a
// library in a temporary application folder, a scripted broadcast and recorded events. Station
// states are set through the service's control API, or served exactly by a scripted answer.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/event_sink.h"
#include "radio/library_store.h"
#include "radio/radio_context.h"
#include "radio/state_refresh.h"
#include "radio/testing/eventually.h"
#include "radio/testing/scripted_broadcast.h"
#include "radio/testing/test_app.h"
#include "service/api_request.h"
#include "service/testing/service_fixture.h"
#include "settings/testing/saved_in_memory.h"

namespace nubrel::radio::testing {

inline constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";
inline constexpr char kBruno[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e02";
inline constexpr char kStationPath[] = "/api/v1/me/radio";

class NoChooser final : public platform::dialogs::FileChooser {
 public:
  std::optional<std::string> choose_file(const platform::dialogs::FileFilter&) override { return std::nullopt; }
};

class RadioFixture : public service::testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    service_ = make_state(open_session());
    settings::Preferences prefs = settings::default_preferences();
    prefs.organization = *parse_uuid(kOrganization);
    context_ = std::make_shared<RadioContext>(test_app_.app());
    context_->runtime = std::make_shared<RadioRuntime>(1.0f);
    context_->prefs = std::make_shared<Guarded<settings::Preferences>>(prefs);
    context_->events = events_;
    context_->api_request = [service = service_.get()](std::string method, std::string path,
                                                       std::optional<Json> body) {
      return service::api_request(*service, std::move(method), std::move(path), std::move(body));
    };
    context_->refresh_organizations = [this]() -> Task<Status> {
      ++organization_refreshes_;
      co_return organization_refresh_;
    };
    context_->write_preferences = [this](const settings::PreferencesEdit& edit) {
      return settings::testing::save_in_memory(*context_->prefs, edit, preferences_saved_);
    };
    context_->broadcast = broadcast_;
    context_->file_chooser = std::make_shared<NoChooser>();
    context_->tasks = runtime_.task_executor();
    context_->blocking = runtime_.blocking_executor();
    set_station({{"playback_state", "STOPPED"}, {"source_kind", "AUTOMATION"}, {"source_user_id", nullptr},
                 {"current_media_hash", nullptr}, {"current_duration_ms", nullptr}, {"position_ms", 0},
                 {"started_at", nullptr}, {"max_volume", 1.0}});
  }

  void TearDown() override {
    if (HasFailure() && context_) {
      for (const auto& event : events_->events()) std::cerr << "event " << event.name << " " << event.payload << "\n";
    }
    if (context_) reset_transport();
    ServiceFixture::TearDown();
  }

  // Takes this client off the air and waits until the cancelled runner has unwound.
  void reset_transport() {
    auto resets = [](std::shared_ptr<RadioRuntime> runtime) -> Task<bool> {
      co_await runtime->reset_radio_transport();
      co_return true;
    };
    run(resets(context_->runtime));
    EXPECT_TRUE(eventually([&] { return !context_->runtime->is_radio_transport_running(); }));
  }

  void refresh() {
    auto refreshes = [](std::shared_ptr<RadioContext> context) -> Task<bool> {
      co_await refresh_radio_state(std::move(context));
      co_return true;
    };
    run(refreshes(context_));
  }

  void set_station(const Json& fields) { control("POST", std::string("/control/stations/") + kOrganization, fields); }

  // The station's current revision on the service.
  std::int64_t station_revision() {
    auto state = control("GET", "/control/state");
    for (const auto& station : state["stations"]) {
      if (station.value("organization_id", "") == kOrganization) return station.value("revision", 0);
    }
    return 0;
  }

  // Alice's client as the source of what plays; answers the revision.
  std::int64_t alice_plays(const RadioMedia& media, std::int64_t position_ms = 0) {
    set_station({{"playback_state", "PLAYING"}, {"source_kind", "REGISSEUR"}, {"source_user_id", service::testing::kAlice},
                 {"current_media_hash", media.sha256}, {"current_title", media.title},
                 {"current_duration_ms", media.duration_ms ? Json(*media.duration_ms) : Json(nullptr)},
                 {"position_ms", position_ms}, {"started_at", nullptr}});
    return station_revision();
  }

  // The station's GET answers exactly this, `times` times.
  void serve_station(const Json& body, int times = 1) {
    fault({{"path", kStationPath}, {"method", "GET"}, {"status", 200}, {"body", body}, {"times", times}});
  }

  RadioMedia add_media(const std::string& title, char digit, std::optional<std::int64_t> duration_ms = 180'000) {
    RadioMedia media;
    media.id = random_uuid();
    media.title = title;
    media.source_type = "LOCAL_FILE";
    media.sha256 = std::string(64, digit);
    media.local_path = (test_app_.media() / (media.sha256 + ".mp3")).string();
    media.original_filename = title + ".mp3";
    media.duration_ms = duration_ms;
    media.file_size = 4;
    media.created_at = "2026-01-01T00:00:00Z";
    auto library = test_app_.stored();
    library.media.push_back(media);
    test_app_.seed(library);
    std::filesystem::create_directories(test_app_.media());
    nubrel::testing::write_file(test_app_.media() / media.local_path, "fake");
    return media;
  }

  // The "radio_control" commands sent since the test began, oldest first.
  std::vector<Json> radio_commands() {
    std::vector<Json> sent;
    for (const auto& request : requests_to("/api/v1/commands")) sent.push_back(request["body"]["command"]);
    return sent;
  }
  std::size_t credential_requests() { return requests_to("/api/v1/radio/session-credential").size(); }

  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& event : events_->events()) names.push_back(event.name);
    return names;
  }

  RadioPlayback playback() { return context_->runtime->playback(); }
  bool running() { return context_->runtime->is_radio_transport_running(); }
  bool active() { return context_->runtime->active.load(); }

  std::unique_ptr<service::ServiceState> service_;
  TestApp test_app_;
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<ScriptedBroadcast> broadcast_ = std::make_shared<ScriptedBroadcast>();
  std::shared_ptr<RadioContext> context_;
  std::atomic<int> organization_refreshes_{0};
  Status organization_refresh_;
  Status preferences_saved_;
};

}  // namespace nubrel::radio::testing
