#include "app/overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/testing/native_fixture.h"
#include "settings/testing/saved_in_memory.h"
#include "ui/app_config.h"

namespace nubrel::app {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::NativeFixture;
using testing::network;

const std::vector<std::string> kShowLocked{
    "set_position overlay 24 24",   "set_logical_size overlay 380 260",
    "set_always_on_top overlay true", "set_resizable overlay false",
    "show overlay",                 "unminimize overlay",
    "set_ignore_cursor_events overlay true"};

TEST(OverlayWindow, RequestsInOrderAndTheFirstFailureEndsThem) {
  struct Case {
    const char* failing;
    std::size_t requests;
    const char* line;
  };
  const Case cases[] = {
      {nullptr, 7, ""},
      {"set_position", 1, "Unable to position Windows overlay: shell_error\n"},
      {"set_logical_size", 2, "Unable to resize Windows overlay: shell_error\n"},
      {"set_always_on_top", 3, "Unable to keep Windows overlay above other windows: shell_error\n"},
      {"set_resizable", 4, "Unable to configure Windows overlay resizing: shell_error\n"},
      {"show", 5, "Unable to show Windows overlay: shell_error\n"},
      {"unminimize", 7, ""},
      {"set_ignore_cursor_events", 7, "Unable to configure Windows overlay mouse handling: shell_error\n"},
  };
  for (const auto& c : cases) {
    NativeFixture fixture;
    if (c.failing) fixture.app->fail(c.failing);
    CaptureStderr();
    auto status = ensure_overlay_window(*fixture.native, "STANDARD", true);
    EXPECT_EQ(GetCapturedStderr(), c.line);
    bool fails = *c.line != '\0';
    EXPECT_EQ(status.ok(), !fails) << c.failing;
    if (fails) {
      EXPECT_EQ(status.error(), "overlay_unavailable");
    }
    EXPECT_EQ(fixture.app->requests(), std::vector(kShowLocked.begin(), kShowLocked.begin() + c.requests));
    EXPECT_EQ(fixture.app->events_named("overlay-mode").size(), fails ? 0u : 1u) << c.failing;
  }
}

TEST(OverlayWindow, OnlyExactlyHiddenHides) {
  for (const char* mode : {"hidden", "", "STANDARD"}) {
    NativeFixture fixture;
    EXPECT_TRUE(ensure_overlay_window(*fixture.native, mode, false).ok());
    EXPECT_EQ(fixture.app->requests().at(3), "set_resizable overlay true") << mode;
    EXPECT_EQ(fixture.app->requests().at(6), "set_ignore_cursor_events overlay false") << mode;
    EXPECT_EQ(fixture.app->events_named("overlay-mode").at(0).payload, Json(mode).dump());
  }
  NativeFixture fixture;
  EXPECT_TRUE(ensure_overlay_window(*fixture.native, "HIDDEN", true).ok());
  EXPECT_EQ(fixture.app->requests(), std::vector<std::string>{"hide overlay"});
  fixture.app->fail("hide");
  CaptureStderr();
  EXPECT_EQ(ensure_overlay_window(*fixture.native, "HIDDEN", true).error(), "overlay_unavailable");
  EXPECT_EQ(GetCapturedStderr(), "Unable to hide Windows overlay: shell_error\n");
  EXPECT_TRUE(fixture.app->events().empty());

  fixture.app->remove_window("overlay");
  fixture.app->clear();
  EXPECT_TRUE(ensure_overlay_window(*fixture.native, "HIDDEN", true).ok());
  EXPECT_TRUE(fixture.app->requests().empty());
}

TEST(OverlayWindow, AMissingWindowIsBuiltAgainTransparent) {
  NativeFixture fixture;
  fixture.app->remove_window("overlay");
  EXPECT_TRUE(ensure_overlay_window(*fixture.native, "STANDARD", true).ok());
  EXPECT_EQ(fixture.app->requests().front(), "create_window overlay index.html?overlay=1 true");
  EXPECT_EQ(fixture.app->requests().size(), 8u);
  auto options = ui::overlay_window_options();
  EXPECT_FALSE(options.visible || options.decorations || options.shadow || options.focus);
  EXPECT_TRUE(options.always_on_top && options.skip_taskbar && options.resizable);

  NativeFixture failing;
  failing.app->remove_window("overlay");
  failing.app->fail("create_window");
  CaptureStderr();
  EXPECT_EQ(ensure_overlay_window(*failing.native, "STANDARD", true).error(), "overlay_unavailable");
  EXPECT_EQ(GetCapturedStderr(), "Unable to create Windows overlay: shell_error\n");
}

TEST(OverlayCommand, StoresOptionsWithinTheWindowLimits) {
  NativeFixture fixture;
  settings::OverlayOptions options;
  options.width = 5000;
  options.height = 10;
  options.text_scale = 9;
  options.x = -1920;
  EXPECT_TRUE(overlay(*fixture.native, "STANDARD", true, options).ok());
  auto stored = fixture.native->prefs.copy().overlay_options;
  EXPECT_EQ(stored.width, 2000);
  EXPECT_EQ(stored.height, 24);
  EXPECT_EQ(stored.text_scale, 2.5);
  EXPECT_EQ(fixture.app->requests().at(0), "set_position overlay -1920 24");
  EXPECT_EQ(fixture.app->requests().at(1), "set_logical_size overlay 2000 24");
  EXPECT_TRUE(fixture.app->events_named("preferences-updated").empty());

  fixture.app->clear();
  EXPECT_TRUE(overlay(*fixture.native, "STANDARD", false, std::nullopt).ok());
  EXPECT_EQ(fixture.app->requests().at(1), "set_logical_size overlay 2000 24");
  EXPECT_TRUE(overlay(*fixture.native, "HIDDEN", true, settings::OverlayOptions{}).ok());
  EXPECT_EQ(fixture.native->prefs.copy().overlay_options, settings::OverlayOptions{});
}

TEST(OverlayCommand, DimensionsClampedOnlyWhileUnlocked) {
  NativeFixture fixture;
  fixture.native->prefs.with([](settings::Preferences& prefs) { prefs.overlay_options.locked = false; });
  EXPECT_TRUE(overlay_dimensions(*fixture.native, 10, 10).ok());
  auto options = fixture.native->prefs.copy().overlay_options;
  EXPECT_EQ(std::pair(options.width, options.height), std::pair(40.0, 24.0));
  auto events = fixture.app->events_named("preferences-updated");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].payload.find(R"("width":40.0,"height":24.0)"), std::string::npos) << events[0].payload;

  EXPECT_EQ(overlay_dimensions(*fixture.native, std::nan(""), 10).error(), "invalid_preferences");
  fixture.native->prefs.with([](settings::Preferences& prefs) { prefs.overlay_options.locked = true; });
  EXPECT_TRUE(overlay_dimensions(*fixture.native, 900, 900).ok());
  EXPECT_EQ(fixture.native->prefs.copy().overlay_options.width, 40.0);
  EXPECT_EQ(fixture.app->events_named("preferences-updated").size(), 1u);
  EXPECT_TRUE(fixture.app->requests().empty());
}

TEST(OverlayCommand, ContentHeightNeverBelowTheConfiguredHeight) {
  for (auto [asked, height] : {std::pair{100.0, 260}, {900.0, 900}, {5000.0, 2000}}) {
    NativeFixture fixture;
    EXPECT_TRUE(overlay_content_height(*fixture.native, asked).ok());
    EXPECT_EQ(fixture.app->requests(), std::vector<std::string>{"set_logical_size overlay 380 " + std::to_string(height)});
  }
  NativeFixture fixture;
  EXPECT_EQ(overlay_content_height(*fixture.native, INFINITY).error(), "invalid_preferences");
  fixture.app->fail("set_logical_size");
  CaptureStderr();
  EXPECT_EQ(overlay_content_height(*fixture.native, 300).error(), "overlay_unavailable");
  EXPECT_EQ(GetCapturedStderr(), "Unable to fit Windows overlay content: shell_error\n");
  fixture.native->prefs.with([](settings::Preferences& prefs) { prefs.overlay_options.locked = false; });
  fixture.app->clear();
  EXPECT_TRUE(overlay_content_height(*fixture.native, 300).ok());
  EXPECT_TRUE(fixture.app->requests().empty());
}

TEST(OverlayCommand, PositionIsStoredUnchangedSavedAndAnnounced) {
  NativeFixture fixture;
  Status save_outcome;
  std::vector<std::pair<int, int>> saved;
  fixture.services->write_preferences = [&](Native& native, const settings::PreferencesEdit& edit) {
    auto record = native.prefs.copy();
    edit.change(record);
    saved.emplace_back(record.overlay_options.x, record.overlay_options.y);
    return settings::testing::save_in_memory(native.prefs, edit, save_outcome);
  };
  EXPECT_TRUE(overlay_position(*fixture.native, *fixture.services, -1920, 40).ok());
  EXPECT_EQ(saved, (std::vector<std::pair<int, int>>{{-1920, 40}}));
  EXPECT_EQ(fixture.app->events_named("preferences-updated").size(), 1u);

  save_outcome = error("config_unavailable");
  EXPECT_EQ(overlay_position(*fixture.native, *fixture.services, 5, 6).error(), "config_unavailable");
  EXPECT_EQ(fixture.native->prefs.copy().overlay_options.x, -1920);
  EXPECT_EQ(fixture.app->events_named("preferences-updated").size(), 1u);
}

TEST(OverlayCommand, SnapshotKeysInByteOrder) {
  NativeFixture fixture;
  fixture.native->account.user_name.replace("Ana");
  fixture.native->account.networks.replace({Json{{"id", uuid_text(network(1))}}});
  fixture.native->account.speakers.replace({{uuid_text(network(1)), {"Bo"}}});
  auto snapshot = overlay_snapshot(*fixture.native);
  std::vector<std::string> keys;
  for (const auto& [key, value] : snapshot.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"local_user", "members", "networks", "organization", "preferences",
                                            "quality", "speakers", "transmitting"}));
  EXPECT_EQ(snapshot["local_user"], "Ana");
  EXPECT_EQ(snapshot["organization"], "Organisation");
  EXPECT_EQ(snapshot["quality"], 1);
  EXPECT_TRUE(snapshot["transmitting"].is_null());
  EXPECT_EQ(snapshot["speakers"].dump(), R"({")" + uuid_text(network(1)) + R"(":["Bo"]})");
  EXPECT_EQ(snapshot["preferences"], settings::preferences_to_json_value(settings::default_preferences()));

  EXPECT_EQ(snapshot["members"], Json::object());

  fixture.engine->current = network(1);
  fixture.engine->head_counts = {{network(1), 2}};
  snapshot = overlay_snapshot(*fixture.native);
  EXPECT_EQ(snapshot["transmitting"], uuid_text(network(1)));
  EXPECT_EQ(snapshot["members"].dump(), R"({")" + uuid_text(network(1)) + R"(":2})");
}

}  // namespace
}  // namespace nubrel::app
