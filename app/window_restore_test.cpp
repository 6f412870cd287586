#include "app/window_restore.h"

#include <gtest/gtest.h>

#include "app/testing/recording_app.h"

namespace nubrel::app {
namespace {

using restore::Center;
using restore::Maximize;
using restore::Position;
using restore::Size;

TEST(WindowRestorePlan, SizesPositionsOrCentresThenMaximises) {
  const std::vector<MonitorRect> full_hd{{0, 0, 1920, 1080}};
  struct Case {
    const char* name;
    WindowGeometry saved;
    std::vector<MonitorRect> monitors;
    std::vector<RestoreRequest> expected;
  };
  const Case cases[] = {
      {"small window grows to the minimum", {100, 100, 500, 400, false}, full_hd,
       {Size{720, 540}, Position{100, 100}}},
      {"detached monitor: centred, then maximised", {3000, 100, 1280, 850, true}, full_hd,
       {Size{1280, 850}, Center{}, Maximize{}}},
      {"exactly 64 pixels across", {1920 - 64, 100, 800, 600, false}, full_hd,
       {Size{800, 600}, Position{1856, 100}}},
      {"63 pixels across", {1920 - 63, 100, 800, 600, false}, full_hd, {Size{800, 600}, Center{}}},
      {"200 across, 30 down", {100, 1080 - 30, 800, 600, false}, full_hd, {Size{800, 600}, Center{}}},
      {"overlap decided by the enlarged size", {-480, 100, 500, 400, false}, full_hd,
       {Size{720, 540}, Position{-480, 100}}},
      {"negative position on a left monitor", {-1800, 50, 1280, 850, false},
       {{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}, {Size{1280, 850}, Position{-1800, 50}}},
      {"no monitors", {100, 100, 1280, 850, false}, {}, {Size{1280, 850}, Center{}}},
      {"spread over two monitors, enough on neither", {1900, 1060, 800, 600, false},
       {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {Size{800, 600}, Center{}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_window_restore(c.saved, c.monitors), c.expected) << c.name;
  }
}

TEST(WindowRestore, FailedRequestsDoNotStopTheNextAndNoMonitorsMeansCentred) {
  testing::RecordingApp app;
  app.fail("set_physical_size");
  app.set_monitors(error("monitors_unavailable"));
  restore_main_window(app, {100, 100, 500, 400, true});
  EXPECT_EQ(app.requests(), (std::vector<std::string>{"set_physical_size main 720 540", "center main",
                                                       "maximize main"}));
}

}  // namespace
}  // namespace nubrel::app
