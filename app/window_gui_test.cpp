// The main window's geometry, its close and second starts in the real program under Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/testing/fresh_app_folder.h"
#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/window_geometry.h"
#include "base/testing/temp_folder.h"

namespace nubrel::app {
namespace {

using namespace std::chrono_literals;
using testing::Program;
using testing::shell_output;

std::string main_window_id() { return shell_output("sh -c \"xdotool search --onlyvisible --name '^NUBREL$' | head -n 1\""); }

class WindowGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
    setenv("NUBREL_TEST_PROBE", NUBREL_WINDOW_PROBE, 1);
    std::filesystem::create_directories(folder());
    nubrel::testing::write_file(file(), R"({"x": 100, "y": 100, "width": 500, "height": 400, "maximized": false})");
    program_.emplace();
    ASSERT_GT(program_->pid(), 0);
    ASSERT_TRUE(program_->wait_for("probe main ready")) << "the main page never became ready";
  }

  std::filesystem::path folder() const { return app_folder_.path(); }
  std::filesystem::path file() const { return folder() / "window.json"; }

  std::optional<WindowGeometry> saved() const {
    auto geometry = parse_window_geometry(nubrel::testing::read_file(file()));
    if (!geometry.ok()) return std::nullopt;
    return *geometry;
  }

  // Polls the file; a bound against a hang, never a measurement.
  bool wait_saved(const WindowGeometry& expected) const {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (saved() == expected) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  testing::FreshAppFolder app_folder_;
  std::optional<Program> program_;
};

TEST_F(WindowGuiTest, ASmallSavedWindowComesBackAtTheMinimumSizeAtItsPosition) {
  EXPECT_TRUE(program_->wait_for("probe main geometry \"100,100,720x540\""));
}

TEST_F(WindowGuiTest, AMoveIsWrittenOnceAfterTheWindowStops) {
  ASSERT_TRUE(program_->wait_for("probe main geometry \"100,100,720x540\""));
  std::string window = main_window_id();
  ASSERT_FALSE(window.empty());
  shell_output("xdotool windowmove " + window + " 300 200");
  ASSERT_TRUE(wait_saved({300, 200, 720, 540, false})) << nubrel::testing::read_file(file());
  // Each write replaces the file, so a second write would show as a new inode.
  struct stat first{};
  ASSERT_EQ(stat(file().c_str(), &first), 0);
  std::this_thread::sleep_for(1s);
  struct stat later{};
  ASSERT_EQ(stat(file().c_str(), &later), 0);
  EXPECT_EQ(first.st_ino, later.st_ino);
}

TEST_F(WindowGuiTest, ADoubleClickOnTheTitleBarTogglesMaximiseOnce) {
  ASSERT_TRUE(program_->wait_for("probe main titlebar")) << "the page drew no title bar";
  std::string window = main_window_id();
  ASSERT_FALSE(window.empty());
  const std::size_t before = program_->lines().size();
  shell_output("xdotool mousemove --window " + window + " 360 17 click --repeat 2 --delay 120 1");
  const std::string marker = "builtin main plugin:window|scale_factor";
  ASSERT_TRUE(program_->wait_for(marker, 10s, before)) << "the page never saw the double click";
  auto lines = program_->lines();
  int toggles = 0;
  for (std::size_t i = before; i < lines.size(); ++i) {
    if (lines[i].find(marker) != std::string::npos) break;
    if (lines[i].starts_with("builtin main ") && lines[i].ends_with("toggle_maximize")) ++toggles;
  }
  EXPECT_EQ(toggles, 1);
}

TEST_F(WindowGuiTest, ClosingTheMainWindowEndsWithStatusZero) {
  ASSERT_TRUE(program_->wait_for("probe main geometry \"100,100,720x540\""));
  std::string window = main_window_id();
  shell_output("xdotool windowfocus --sync " + window + " key q");
  EXPECT_EQ(program_->wait_exit(), 0);
  EXPECT_EQ(saved(), (WindowGeometry{100, 100, 720, 540, false}));
}

TEST_F(WindowGuiTest, ASecondStartWithTheSignInLinkFocusesTheFirst) {
  std::string focused = shell_output("xdotool getwindowfocus");
  std::string root = shell_output("sh -c \"xwininfo -root | awk '/Window id/{print \\$4}'\"");
  ASSERT_FALSE(root.empty());
  shell_output("xdotool windowfocus --sync " + root);
  std::string away = shell_output("xdotool getwindowfocus");
  ASSERT_NE(away, focused);

  Program other({"nubrel://auth/complete/"});
  EXPECT_EQ(other.wait_exit(), 0);
  ASSERT_TRUE(program_->wait_for("second-instance 2"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(shell_output("xdotool getwindowfocus"), away);

  Program link({"nubrel://auth/complete"});
  EXPECT_EQ(link.wait_exit(), 0);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (shell_output("xdotool getwindowfocus") != focused && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(shell_output("xdotool getwindowfocus"), focused);
}

}  // namespace
}  // namespace nubrel::app
