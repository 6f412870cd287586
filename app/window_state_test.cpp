#include "app/window_state.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/testing/native_fixture.h"
#include "base/testing/temp_folder.h"

namespace nubrel::app {
namespace {

using nubrel::testing::read_file;
using nubrel::testing::TempFolder;

// Savers are kept instead of run, so a test decides when each one wakes.
struct WindowStateFixture : testing::NativeFixture {
  nubrel::testing::TempFolder data;
  std::vector<Task<void>> savers;

  WindowStateFixture() {
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    services->spawn = [this](std::string, Task<void> task) { savers.push_back(std::move(task)); };
  }

  void event(WindowFrame frame, MainWindowEvent what = MainWindowEvent::moved) {
    app->set_frame("main", frame);
    on_main_window_event(native, services, "main", what);
  }

  std::filesystem::path file() const { return data / "com.nubrel.app" / "window.json"; }
  std::optional<WindowGeometry> saved() const {
    if (!std::filesystem::exists(file())) return std::nullopt;
    return parse_window_geometry(nubrel::testing::read_file(file())).value();
  }
};

TEST(WindowState, OnlyTheSaverOfTheLastChangeWrites) {
  WindowStateFixture fixture;
  fixture.event({10, 10, 800, 600});
  fixture.event({20, 20, 800, 600}, MainWindowEvent::resized);
  fixture.event({30, 40, 900, 700});
  ASSERT_EQ(fixture.savers.size(), 3u);
  fixture.run(std::move(fixture.savers[0]));
  fixture.run(std::move(fixture.savers[1]));
  EXPECT_EQ(fixture.saved(), std::nullopt);
  fixture.run(std::move(fixture.savers[2]));
  EXPECT_EQ(fixture.saved(), (WindowGeometry{30, 40, 900, 700, false}));

  fixture.event({50, 60, 900, 700});
  fixture.run(std::move(fixture.savers[3]));
  EXPECT_EQ(fixture.saved(), (WindowGeometry{50, 60, 900, 700, false}));
}

TEST(WindowState, MaximisedKeepsTheNormalGeometryUnderTheFlag) {
  WindowStateFixture fixture;
  fixture.event({0, 0, 1920, 1040, true});
  EXPECT_EQ(fixture.native->window_geometry.copy(), (WindowGeometry{0, 0, 1920, 1040, true}));

  fixture.event({100, 80, 1280, 850, false});
  fixture.event({0, 0, 1920, 1040, true}, MainWindowEvent::resized);
  EXPECT_EQ(fixture.native->window_geometry.copy(), (WindowGeometry{100, 80, 1280, 850, true}));
  fixture.event({100, 80, 1280, 850, false}, MainWindowEvent::resized);
  EXPECT_EQ(fixture.native->window_geometry.copy(), (WindowGeometry{100, 80, 1280, 850, false}));
}

TEST(WindowState, MinimisedChangesAreNotRecordedSoClosingKeepsTheNormalGeometry) {
  WindowStateFixture fixture;
  fixture.event({100, 80, 1280, 850, false});
  auto revision = fixture.native->geometry_revision.load();
  WindowFrame iconified{-32000, -32000, 160, 28, false, true};
  fixture.event(iconified);
  fixture.event(iconified, MainWindowEvent::close_requested);
  EXPECT_EQ(fixture.native->geometry_revision.load(), revision);
  EXPECT_EQ(fixture.saved(), (WindowGeometry{100, 80, 1280, 850, false}));
  EXPECT_EQ(fixture.app->requests().back(), "exit_app 0");
}

TEST(WindowState, CloseWritesAtOnceAndExitsWhateverHappens) {
  struct Case {
    const char* name;
    bool frame_fails;
    bool folder_unwritable;
    std::optional<WindowGeometry> saved;
  };
  const Case cases[] = {
      {"maximised", false, false, WindowGeometry{100, 80, 1280, 850, true}},
      {"frame unreadable", true, false, std::nullopt},
      {"write fails", false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    WindowStateFixture fixture;
    fixture.native->window_geometry.replace(WindowGeometry{100, 80, 1280, 850, false});
    if (c.folder_unwritable) nubrel::testing::write_file(fixture.data / "com.nubrel.app", "a file");
    if (c.frame_fails) {
      fixture.app->set_frame("main", error("window_not_found"));
      on_main_window_event(fixture.native, fixture.services, "main", MainWindowEvent::close_requested);
    } else {
      fixture.event({0, 0, 1920, 1040, true}, MainWindowEvent::close_requested);
    }
    if (c.frame_fails) {
      EXPECT_EQ(fixture.saved(), (WindowGeometry{100, 80, 1280, 850, false})) << c.name;
    } else if (!c.folder_unwritable) {
      EXPECT_EQ(fixture.saved(), c.saved) << c.name;
    }
    EXPECT_EQ(fixture.app->requests(), std::vector<std::string>{"exit_app 0"}) << c.name;
    EXPECT_EQ(fixture.native->geometry_revision.load(), 0u) << c.name;
    EXPECT_TRUE(fixture.savers.empty()) << c.name;
  }
}

TEST(WindowState, OverlayEventsNeverTouchTheFile) {
  WindowStateFixture fixture;
  fixture.app->set_frame("overlay", WindowFrame{1, 2, 380, 260});
  for (auto event : {MainWindowEvent::moved, MainWindowEvent::resized, MainWindowEvent::close_requested}) {
    on_main_window_event(fixture.native, fixture.services, "overlay", event);
  }
  EXPECT_TRUE(fixture.savers.empty());
  EXPECT_TRUE(fixture.app->requests().empty());
  EXPECT_EQ(fixture.native->window_geometry.copy(), std::nullopt);
}

}  // namespace
}  // namespace nubrel::app
