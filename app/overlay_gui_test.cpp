// The overlay window in the real program under Xvfb: locked, it stays above, keeps out of the
// taskbar, cannot be resized and lets clicks through to what lies below; it shows the overlay
// page drawn from the native snapshot.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/testing/fresh_app_folder.h"
#include "app/testing/program.h"

namespace nubrel::app {
namespace {

using namespace std::chrono_literals;
using testing::FreshAppFolder;
using testing::Program;

void run(const std::string& command) { (void)std::system(("timeout 10 " + command + " >/dev/null 2>&1").c_str()); }

// The first line a command prints, or nothing.
std::string output_of(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 256> buffer{};
    if (fgets(buffer.data(), buffer.size(), pipe)) line = buffer.data();
    pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The first line of `command` once it reads `expected`, or the last one read by `limit`.
std::string output_once(const std::string& command, const std::string& expected, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line = output_of(command);
  while (line != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    line = output_of(command);
  }
  return line;
}

TEST(OverlayGuiTest, ALockedOverlayLetsClicksThroughAndAnUnlockedOneTakesThem) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PROBE, 1);
  FreshAppFolder app_folder;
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

TEST(OverlayGuiTest, ALockedOverlayTakesASizeBelowTheToolkitsFallback) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PROBE, 1);
  FreshAppFolder app_folder;
  Program program;
  ASSERT_TRUE(program.wait_for("probe main ready"));

  run("sh -c \"xdotool windowfocus --sync $(xdotool search --onlyvisible --name '^NUBREL$' | head -n 1) key s\"");
  auto small = program.probe("main", "small");
  ASSERT_TRUE(small);
  EXPECT_EQ((*small)["resizable"], false);
  EXPECT_EQ((*small)["width"], 120) << small->dump();
  EXPECT_EQ((*small)["height"], 150) << small->dump();
  // The window manager is told the member may not change that size, once the overlay page has
  // fitted its content to the new options.
  const std::string hints =
      "sh -c \"xprop -id $(xdotool search --name '^NUBREL Overlay$' | head -n 1) WM_NORMAL_HINTS | grep '";
  const std::string size = "120 by 150";
  EXPECT_EQ(output_once(hints + "minimum size'\"", "\t\tprogram specified minimum size: " + size, 20s),
            "\t\tprogram specified minimum size: " + size);
  EXPECT_EQ(output_of(hints + "maximum size'\""), "\t\tprogram specified maximum size: " + size);
}

TEST(OverlayGuiTest, AtScaleTwoTheOverlayKeepsItsLogicalSize) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PROBE, 1);
  FreshAppFolder app_folder;
  Program program({}, {{"GDK_SCALE", "2"}});
  ASSERT_TRUE(program.wait_for("probe main ready"));
  auto locked = program.probe("main", "locked");
  ASSERT_TRUE(locked);
  EXPECT_EQ((*locked)["width"], 600) << "300 logical pixels wide";
  EXPECT_EQ((*locked)["x"], 40) << "the position stays in physical pixels";
}

TEST(OverlayGuiTest, TheOverlayWindowShowsThePageDrawnFromTheSnapshot) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  setenv("NUBREL_TEST_PROBE", NUBREL_OVERLAY_PAGE_PROBE, 1);
  // Without it the web view draws through the GPU path, which a root-window capture misses.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  FreshAppFolder app_folder;
  Program program;
  unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");

  auto rendered = program.probe("overlay", "rendered");
  ASSERT_TRUE(rendered) << "the overlay page never rendered";
  EXPECT_EQ((*rendered)["classes"], "overlay standard");
  EXPECT_EQ((*rendered)["background"], "rgb(32, 64, 192)");
  // Nobody is signed in: the native side's placeholder organisation, no network, and no voice
  // room for the quality.
  EXPECT_EQ((*rendered)["heading"], "NUBREL · Organisation");
  EXPECT_EQ((*rendered)["networks"], "You have not joined any voice network.");
  EXPECT_EQ((*rendered)["quality"], "Low connection quality");
  EXPECT_EQ((*rendered)["lit"], 1);

  auto settled = program.probe("main", "settled");
  ASSERT_TRUE(settled);
  ASSERT_EQ((*settled)["visible"], true) << settled->dump();
  ASSERT_EQ((*settled)["width"], 300) << settled->dump();
  int height = (*settled)["height"];
  ASSERT_GE(height, 120) << "a locked overlay is never lower than its stored height";

  const auto folder = std::filesystem::path(NUBREL_GUI_ARTIFACTS);
  std::filesystem::create_directories(folder);
  const auto shot = folder / "overlay-window.png";
  std::filesystem::remove(shot);
  run("import -window root " + shot.string());
  ASSERT_TRUE(std::filesystem::exists(shot)) << "no screenshot";
  // Inside the panel, clear of its border, rounded corners and text.
  const int x = 40 + 300 - 20, y = 40 + height - 12;
  EXPECT_EQ(output_of("convert " + shot.string() + " -format '%[pixel:p{" + std::to_string(x) + "," +
                      std::to_string(y) + "}]' info:-"),
            "srgb(32,64,192)")
      << "see " << shot;
}

}  // namespace
}  // namespace nubrel::app
