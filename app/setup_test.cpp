#include "app/setup.h"

#include <gtest/gtest.h>

#include "app/testing/native_fixture.h"
#include "base/testing/temp_folder.h"
#include "service/session_store.h"
#include "service/testing/memory_credential_store.h"

namespace nubrel::app {
namespace {

using testing::FakeEngine;
using testing::RecordingApp;

// Every port notes its call, so the order of the steps can be read back.
struct SetupFixture {
  boost::asio::io_context io;
  std::vector<std::string> calls;
  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<AppServices> services = std::make_shared<AppServices>();
  DeepLinks links{{"/usr/bin/nubrel", "nubrel://auth/complete"}};
  SetupPorts ports;
  settings::LoadedPreferences loaded{settings::default_preferences(), false};
  bool recalibrates = false;
  nubrel::service::testing::MemoryCredentialStore store;
  Result<std::filesystem::path> folder = std::filesystem::path("/nonexistent/com.nubrel.app");
  Status save = {};
  float radio_gain = -1;
  std::optional<std::chrono::milliseconds> http_limit;
  std::shared_ptr<Native> registered;

  SetupFixture() {
    engine->calls = &calls;
    services->timing = testing::quick_timing();
    services->spawn = [this](std::string name, Task<void>) { calls.push_back("spawn " + name); };
    services->events_socket = [](std::shared_ptr<Native>) -> Task<void> { co_return; };
    services->write_preferences = [this](Native&, const settings::PreferencesEdit&) {
      calls.push_back("write_preferences");
      return save;
    };
    ports.app = app;
    ports.deep_links = &links;
    ports.api_base = "https://127.0.0.1:8443";
    ports.resolve_app_data_dir = [this] {
      calls.push_back("resolve_app_data_dir");
      return folder;
    };
    ports.load_preferences = [this](const std::filesystem::path&) {
      calls.push_back("load_preferences");
      return loaded;
    };
    ports.normalize_loaded_preferences = [this](settings::Preferences&) {
      calls.push_back("normalize_loaded_preferences");
      return recalibrates;
    };
    store_session_text(R"({"access_token":"a","refresh_token":"r","expires_at":null})");
    ports.read_stored_session = [this] {
      calls.push_back("read_stored_session");
      return service::read_stored_session(store);
    };
    ports.construct_engine_in_runtime = [this] {
      calls.push_back("construct_engine_in_runtime");
      return engine;
    };
    ports.finish_engine = testing::building(engine);
    ports.make_service_state = [this](const std::string& base, const Timing& timing,
                                      std::optional<service::Session> stored) -> Result<std::shared_ptr<service::ServiceState>> {
      calls.push_back("make_service_state");
      http_limit = std::chrono::duration_cast<std::chrono::milliseconds>(timing.http_request_limit);
      return std::make_shared<service::ServiceState>(base, timing, store, io.get_executor(), std::move(stored), service::AccountHooks{});
    };
    ports.make_radio_runtime = [this](float gain) {
      radio_gain = gain;
      return std::make_shared<radio::RadioRuntime>(gain);
    };
    ports.register_managed_state = [this](std::shared_ptr<Native> native) -> Status {
      calls.push_back("register_managed_state");
      registered = std::move(native);
      return {};
    };
    ports.start_input = [this](const InputPorts&, const std::shared_ptr<Native>&) { calls.push_back("input threads"); };
  }

  void store_session_text(const std::string& text) {
    if (text.empty()) {
      (void)store.remove(service::kSessionEntry);
    } else {
      (void)store.write(service::kSessionEntry, text);
    }
  }

  Result<std::shared_ptr<Native>> run() {
    auto result = setup(ports, services);
    for (const auto& request : app->requests()) calls.push_back(request);
    return result;
  }
};

TEST(Setup, StepsRunInOrder) {
  SetupFixture fixture;
  fixture.loaded.changed = true;
  auto native = fixture.run();
  ASSERT_TRUE(native.ok()) << native.error().text();
  EXPECT_EQ(fixture.calls, (std::vector<std::string>{
                               "resolve_app_data_dir", "load_preferences", "normalize_loaded_preferences",
                               "read_stored_session", "construct_engine_in_runtime", "set_capture_settings",
                               "apply_participant_volumes", "set_tx_attenuation", "make_service_state",
                               "register_managed_state", "write_preferences", "spawn events_socket",
                               "spawn radio_state_poller", "spawn update_checker", "spawn telemetry_reporter",
                               "input threads", "spawn voice_state_forwarder", "spawn ptt_state_forwarder",
                               "spawn control_state_watcher",
                               // the recorded window requests: the start-up deep link first
                               "unminimize main", "show main", "focus main", "create_tray NUBREL show=NUBREL quit=Quit"}));
  EXPECT_EQ(fixture.http_limit, std::chrono::seconds(12));
  EXPECT_EQ(fixture.registered, *native);
  EXPECT_EQ((*native)->service->session.try_lock().value()->value().access_token, "a");
  EXPECT_EQ((*native)->account.organization_name.copy(), "Organisation");
  EXPECT_EQ((*native)->overlay_backend, "WebView");
}

TEST(Setup, ApiBaseMustBeHttps) {
  for (const char* base : {"http://127.0.0.1:8443", "HTTPS://127.0.0.1", "", "https:/x"}) {
    SetupFixture fixture;
    fixture.ports.api_base = base;
    auto native = fixture.run();
    ASSERT_FALSE(native.ok()) << base;
    EXPECT_EQ(native.error().text(), "NUBREL_API_URL must be HTTPS for a release build");
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"unminimize main", "show main", "focus main"})) << base;
  }
}

TEST(Setup, AFailedSaveAtStartUpSaysSoAndRunsOnTheValuesLoaded) {
  SetupFixture fixture;
  fixture.recalibrates = true;
  fixture.loaded.preferences.language = "fr";
  fixture.save = error("config_unavailable");
  ::testing::internal::CaptureStderr();
  auto native = fixture.run();
  auto said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(native.ok()) << native.error().text();
  EXPECT_NE(said.find("The preferences could not be saved (config_unavailable)"), std::string::npos) << said;
  EXPECT_EQ((*native)->prefs.copy().language, "fr");
  EXPECT_EQ(std::count(fixture.calls.begin(), fixture.calls.end(), "write_preferences"), 1);
  EXPECT_EQ(fixture.calls.back(), "create_tray NUBREL show=NUBREL quit=Quitter");
}

TEST(Setup, SavesOnlyWhenLoadingChangedOrRecalibrated) {
  for (auto [changed, recalibrated, saves] : {std::tuple{false, false, 0}, {true, false, 1}, {false, true, 1}}) {
    SetupFixture fixture;
    fixture.loaded.changed = changed;
    fixture.recalibrates = recalibrated;
    ASSERT_TRUE(fixture.run().ok());
    EXPECT_EQ(std::count(fixture.calls.begin(), fixture.calls.end(), "write_preferences"), saves);
  }
}

TEST(Setup, UnknownFolderMeansDefaultsAndNothingRead) {
  SetupFixture fixture;
  fixture.folder = error("config_unavailable");
  fixture.loaded.changed = true;
  auto native = fixture.run();
  ASSERT_TRUE(native.ok());
  EXPECT_EQ(std::count(fixture.calls.begin(), fixture.calls.end(), "load_preferences"), 0);
  EXPECT_EQ(std::count(fixture.calls.begin(), fixture.calls.end(), "write_preferences"), 0);
  EXPECT_EQ((*native)->window_geometry.copy(), std::nullopt);
}

TEST(Setup, AnUnreadableSessionMeansSignedOut) {
  for (std::string stored : {"", "{\"access_token\":5}", "not json"}) {
    SetupFixture fixture;
    fixture.store_session_text(stored);
    auto native = fixture.run();
    ASSERT_TRUE(native.ok());
    EXPECT_FALSE((*native)->service->session.try_lock().value()->has_value());
    EXPECT_EQ(fixture.store.secret(service::kSessionEntry).has_value(), !stored.empty()) << "nothing is deleted";
  }
}

TEST(Setup, EngineAndRadioTakeThePreferences) {
  SetupFixture fixture;
  fixture.loaded.preferences.dsp.tx_attenuation = true;
  fixture.loaded.preferences.dsp.tx_attenuation_db = -20;
  fixture.loaded.preferences.participant_volumes = {{"p", 0.5f}};
  fixture.loaded.preferences.radio_broadcast_volume = 3.5f;
  fixture.loaded.preferences.language = "fr";
  ASSERT_TRUE(fixture.run().ok());
  EXPECT_EQ(fixture.engine->dsp, fixture.loaded.preferences.dsp);
  EXPECT_EQ(fixture.engine->volumes, fixture.loaded.preferences.participant_volumes);
  EXPECT_EQ(fixture.engine->attenuation, (std::pair{true, -20.0f}));
  EXPECT_EQ(fixture.radio_gain, 2.0f);
  EXPECT_EQ(fixture.calls.back(), "create_tray NUBREL show=NUBREL quit=Quitter");
}

TEST(Setup, RestoresTheSavedGeometryAndATrayFailureFails) {
  nubrel::testing::TempFolder root;
  SetupFixture fixture;
  auto folder = root / "com.nubrel.app";
  std::filesystem::create_directories(folder);
  nubrel::testing::write_file(folder / "window.json", "[100, 100, 500, 400, false]");
  fixture.folder = folder;
  fixture.app->fail("create_tray");
  auto native = fixture.run();
  ASSERT_FALSE(native.ok());
  EXPECT_EQ(native.error().text(), "shell_error");
  auto requests = fixture.app->requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "set_physical_size main 720 540"), requests.end());
  EXPECT_NE(std::find(requests.begin(), requests.end(), "set_position main 100 100"), requests.end());
}

}  // namespace
}  // namespace nubrel::app
