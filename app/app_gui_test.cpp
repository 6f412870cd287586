// The real program under Xvfb with the embedded page, driven by the probe script of test builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/testing/fresh_app_folder.h"
#include "app/testing/program.h"
#include "base/testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::EnvironmentChange;
using nubrel::app::testing::FreshAppFolder;
using nubrel::app::testing::Program;

class AppGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
    setenv("NUBREL_TEST_PROBE", NUBREL_PROBE_SCRIPT, 1);
    program_.emplace();
    ASSERT_GT(program_->pid(), 0);
    ASSERT_TRUE(program_->wait_for("probe main ready")) << "main page never became ready";
    ASSERT_TRUE(program_->wait_for("probe overlay ready")) << "overlay page never became ready";
  }

  FreshAppFolder app_folder_;
  std::optional<Program> program_;
};

TEST_F(AppGuiTest, BothWindowsExistWithTheirConfiguration) {
  for (const std::string window : {"main", "overlay"}) {
    auto main = program_->probe(window, "state-main");
    ASSERT_TRUE(main);
    EXPECT_EQ((*main)["ok"]["title"], "NUBREL");
    EXPECT_EQ((*main)["ok"]["visible"], true);
    EXPECT_EQ((*main)["ok"]["decorated"], false);
    EXPECT_EQ((*main)["ok"]["width"], 1280);
    EXPECT_EQ((*main)["ok"]["height"], 850);

    auto overlay = program_->probe(window, "state-overlay");
    ASSERT_TRUE(overlay);
    EXPECT_EQ((*overlay)["ok"]["title"], "NUBREL Overlay");
    EXPECT_EQ((*overlay)["ok"]["visible"], false);
    EXPECT_EQ((*overlay)["ok"]["skip_taskbar"], true);
    EXPECT_EQ((*overlay)["ok"]["keep_above"], true);
    EXPECT_EQ((*overlay)["ok"]["width"], 380);
  }
}

// The children of `parent` whose program name starts with `name`.
int children_named(pid_t parent, const std::string& name) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    std::string line, comm;
    pid_t ppid = -1;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) comm = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("PPid:")) ppid = std::stoi(line.substr(5));
    }
    if (ppid == parent && !comm.empty() && name.starts_with(comm)) ++count;
  }
  return count;
}

TEST_F(AppGuiTest, BothWindowsShareOneWebProcess) {
  EXPECT_EQ(children_named(program_->pid(), "WebKitWebProcess"), 1);
}

TEST_F(AppGuiTest, PageCallsGetTheDispatcherAndBridgeAnswers) {
  for (const std::string window : {"main", "overlay"}) {
    EXPECT_EQ(program_->probe(window, "ptt"),
              (nlohmann::json{{"error",
                               "invalid args `pressed` for command `ptt`: command ptt "
                               "missing required key pressed"}}));
    EXPECT_EQ(program_->probe(window, "Ptt"), (nlohmann::json{{"error", "Command Ptt not found"}}));
    // A task answers from a worker thread through the main loop: no organisation is chosen.
    EXPECT_EQ(program_->probe(window, "task"), (nlohmann::json{{"error", "organization_required"}}));
    EXPECT_EQ(program_->probe(window, "set_position"),
              (nlohmann::json{{"error", "Command plugin:window|set_position not allowed by ACL"}}));
    EXPECT_EQ(program_->probe(window, "is_maximized"), (nlohmann::json{{"ok", false}}));
    EXPECT_EQ(program_->probe(window, "frozen"), nlohmann::json(true));
  }
}

TEST_F(AppGuiTest, ThePolicyKeepsInlineScriptsAndOtherOriginsOut) {
  auto policy = program_->probe("main", "policy");
  ASSERT_TRUE(policy && policy->is_string());
  EXPECT_TRUE(std::regex_search(policy->get<std::string>(),
                                std::regex("script-src 'self'( 'sha256-[A-Za-z0-9+/=]{44}')+")))
      << *policy;
  std::string text = policy->get<std::string>();
  std::string scripts = text.substr(text.find("script-src"));
  scripts = scripts.substr(0, scripts.find(';'));
  EXPECT_EQ(scripts.find("unsafe-inline"), std::string::npos) << scripts;
  EXPECT_EQ(program_->probe("main", "inline-ran"), nlohmann::json(false));
  EXPECT_EQ(program_->probe("overlay", "inline-ran"), nlohmann::json(false));
  EXPECT_EQ(program_->probe("main", "after-navigation"),
            nlohmann::json("nubrel-app://localhost/index.html"));
}

TEST_F(AppGuiTest, ASecondStartHandsOverAndExitsWhileTheFirstRunsWhateverItsEnvironment) {
  nubrel::testing::TempFolder other_runtime;
  using Changes = std::vector<EnvironmentChange>;
  const Changes cases[] = {
      {},
      {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}},
      {{"XDG_RUNTIME_DIR", other_runtime.path().string()}},
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}, {"XDG_RUNTIME_DIR", std::nullopt}},
  };
  // Each start passes one argument more, so that the first instance's trace tells them apart.
  std::vector<std::string> args;
  for (const auto& changes : cases) {
    SCOPED_TRACE(args.size());
    Program second(args, changes);
    ASSERT_GT(second.pid(), 0);
    auto status = second.wait_exit();
    ASSERT_TRUE(status.has_value()) << "the second start did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(program_->wait_for("second-instance " + std::to_string(args.size() + 1)))
        << "the start was not handed over";
    EXPECT_TRUE(program_->running());
    args.push_back("--arg" + std::to_string(args.size()));
  }
  for (const std::string window : {"main", "overlay"}) {
    EXPECT_EQ(program_->probe(window, "event"), (nlohmann::json{{"args", 1}})) << window;
  }
}

TEST_F(AppGuiTest, ASecondStartWithALinkThatIsNoValidTextLeavesTheFirstRunning) {
  for (const std::string link : {"nubrel://auth/complete?x=\xff", "NUBREL://\xc3(\xfe"}) {
    Program second({link});
    ASSERT_GT(second.pid(), 0);
    ASSERT_TRUE(second.wait_exit().has_value()) << "the second start did not end";
    EXPECT_TRUE(program_->wait_for("second-instance 2")) << "the start was not handed over";
  }
  // A third start is taken, so the first's main loop came through both.
  Program third({"--after"});
  ASSERT_TRUE(third.wait_exit().has_value());
  EXPECT_TRUE(program_->running());
  EXPECT_FALSE(program_->wait_for(" failed: ", 1s));
}

}  // namespace
