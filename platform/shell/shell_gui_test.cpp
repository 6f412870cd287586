// The shell's own loop in this process: posting from other threads, set-up failure, exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "platform/shell/shell.h"

namespace nubrel::platform::shell {
namespace {

ShellConfig windowless_config(std::string app_id) {
  ShellConfig config;
  config.app_id = std::move(app_id);
  config.scheme = "nubrel-shell-test";
  config.host = "localhost";
  config.admit = [](std::string_view, std::string_view, bool) { return false; };
  return config;
}

char program_name[] = "shell-test";
char* test_argv[] = {program_name, nullptr};

class ShellGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  }
};

TEST_F(ShellGuiTest, PostedTasksRunOnTheMainThreadInOrder) {
  Shell shell(windowless_config("com.nubrel.shell-test.post"));
  constexpr int kThreads = 4, kTasks = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> posters;
  std::thread::id main_thread = std::this_thread::get_id();
  bool all_on_main = true;
  int done = 0;

  ShellCallbacks callbacks;
  callbacks.setup = [&](Shell& running) -> Status {
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < kTasks; ++i) {
          running.post([&, t, i] {
            all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
            seen[t].push_back(i);
            if (++done == kThreads * kTasks) running.exit(7);
          });
        }
      });
    }
    return {};
  };
  auto status = shell.run(1, test_argv, std::move(callbacks));
  for (auto& poster : posters) poster.join();

  ASSERT_TRUE(status.ok()) << status.error().text();
  EXPECT_EQ(*status, 7);
  EXPECT_TRUE(all_on_main);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), size_t(kTasks));
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
  }
}

TEST_F(ShellGuiTest, AFailedSetupEndsTheRun) {
  Shell shell(windowless_config("com.nubrel.shell-test.setup"));
  ShellCallbacks callbacks;
  callbacks.setup = [](Shell&) -> Status { return error("config_unavailable"); };
  ::testing::internal::CaptureStderr();
  auto status = shell.run(1, test_argv, std::move(callbacks));
  std::string output = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(output.find("Failed to setup app: config_unavailable\n"), std::string::npos);
}

TEST_F(ShellGuiTest, WindowsCanBeCreatedWhileRunning) {
  Shell shell(windowless_config("com.nubrel.shell-test.window"));
  WindowOptions options;
  options.label = "overlay";
  options.url = "index.html?overlay=1";
  options.title = "NUBREL Overlay";
  options.visible = false;
  options.skip_taskbar = true;
  std::optional<WindowState> state;
  Status again;
  ShellCallbacks callbacks;
  callbacks.setup = [&](Shell& running) -> Status {
    NUBREL_TRY_STATUS(running.create_window(options));
    again = running.create_window(options);
    auto read = running.window_state("overlay");
    if (read.ok()) state = *read;
    running.exit(0);
    return {};
  };
  ASSERT_TRUE(shell.run(1, test_argv, std::move(callbacks)).ok());
  EXPECT_EQ(again.error(), "window_exists");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->title, "NUBREL Overlay");
  EXPECT_FALSE(state->visible);
  EXPECT_TRUE(state->skip_taskbar);
}

TEST_F(ShellGuiTest, EventsNeedAValidNameAndText) {
  Shell shell(windowless_config("com.nubrel.shell-test.emit"));
  EXPECT_EQ(shell.emit("voice state", "{}").error(), "invalid_event_name");
  EXPECT_EQ(shell.emit("voice-state", "\"\xFF\"").error(), "invalid_event_payload");
  EXPECT_TRUE(shell.emit("voice-state", "{}").ok());
  EXPECT_EQ(shell.show("main").error(), "window_not_found");
}

}  // namespace
}  // namespace nubrel::platform::shell
