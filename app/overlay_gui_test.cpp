// The overlay window in the real program under Xvfb: locked, it stays above, keeps out of the
// taskbar, cannot be resized and lets clicks through to what lies below.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/program.h"

namespace nubrel::app {
namespace {

using namespace std::chrono_literals;
using testing::Program;

void run(const std::string& command) { (void)std::system(("timeout 10 " + command + " >/dev/null 2>&1").c_str()); }

TEST(OverlayGuiTest, ALockedOverlayLetsClicksThroughAndAnUnlockedOneTakesThem) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PROBE, 1);
  Program program;
  ASSERT_TRUE(program.wait_for("probe overlay ready"));
  ASSERT_TRUE(program.wait_for("probe main ready"));

  auto locked = program.probe("main", "locked");
  ASSERT_TRUE(locked);
  EXPECT_EQ((*locked)["visible"], true);
  EXPECT_EQ((*locked)["keep_above"], true);
  EXPECT_EQ((*locked)["skip_taskbar"], true);
  EXPECT_EQ((*locked)["resizable"], false);
  EXPECT_EQ((*locked)["x"], 40);
  EXPECT_EQ((*locked)["width"], 300);

  run("xdotool mousemove 120 120 click 1");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(program.wait_for("probe overlay clicked", 0s)) << "a locked overlay took the click";

  run("sh -c \"xdotool windowfocus --sync $(xdotool search --onlyvisible --name '^NUBREL$' | head -n 1) key u\"");
  auto unlocked = program.probe("main", "unlocked");
  ASSERT_TRUE(unlocked);
  EXPECT_EQ((*unlocked)["resizable"], true);
  run("xdotool mousemove 120 120 click 1");
  EXPECT_TRUE(program.wait_for("probe overlay clicked", 10s)) << "an unlocked overlay missed the click";
}

TEST(OverlayGuiTest, AtScaleTwoTheOverlayKeepsItsLogicalSize) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PROBE, 1);
  Program program({}, {{"GDK_SCALE", "2"}});
  ASSERT_TRUE(program.wait_for("probe main ready"));
  auto locked = program.probe("main", "locked");
  ASSERT_TRUE(locked);
  EXPECT_EQ((*locked)["width"], 600) << "300 logical pixels wide";
  EXPECT_EQ((*locked)["x"], 40) << "the position stays in physical pixels";
}

}  // namespace
}  // namespace nubrel::app
