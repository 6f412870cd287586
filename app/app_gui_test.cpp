// The real program under Xvfb with the embedded page, driven by the probe script of test builds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
constexpr auto kStartLimit = 20s;

// One run of the program with its output read line by line.
class Program {
 public:
  Program() {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // WebKit writes the page's console to standard error when standard output is not a terminal.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    char* argv[] = {const_cast<char*>(NUBREL_PROGRAM), nullptr};
    if (posix_spawn(&pid_, NUBREL_PROGRAM, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    reader_ = std::thread([this, fd = pipe_fds[0]] { read_lines(fd); });
  }

  ~Program() {
    stop();
    if (reader_.joinable()) reader_.join();
  }

  pid_t pid() const { return pid_; }

  // The first line that contains `needle`, waiting at most `limit`.
  std::optional<std::string> wait_for(const std::string& needle,
                                      std::chrono::seconds limit = kStartLimit) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    arrived_.wait_for(lock, limit, [&] {
      for (const auto& line : lines_) {
        if (line.find(needle) != std::string::npos) {
          found = line;
          return true;
        }
      }
      return closed_;
    });
    return found;
  }

  // The JSON value a probe line carries: "probe <window> <key> <json>".
  std::optional<nlohmann::json> probe(const std::string& window, const std::string& key) {
    std::string prefix = "probe " + window + " " + key + " ";
    auto line = wait_for(prefix);
    if (!line) return std::nullopt;
    return nlohmann::json::parse(line->substr(line->find(prefix) + prefix.size()), nullptr, false);
  }

  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  void read_lines(int fd) {
    std::string pending;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
      pending.append(buffer, count);
      std::lock_guard lock(mutex_);
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        lines_.push_back(pending.substr(0, end));
      }
      arrived_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
  }

  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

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

TEST_F(AppGuiTest, PageCallsGetTheDispatcherAndBridgeAnswers) {
  for (const std::string window : {"main", "overlay"}) {
    EXPECT_EQ(program_->probe(window, "ptt"),
              (nlohmann::json{{"error",
                               "invalid args `pressed` for command `ptt`: command ptt "
                               "missing required key pressed"}}));
    EXPECT_EQ(program_->probe(window, "Ptt"), (nlohmann::json{{"error", "Command Ptt not found"}}));
    // A task answers from a worker thread through the main loop.
    EXPECT_EQ(program_->probe(window, "login"), (nlohmann::json{{"error", "command_unavailable"}}));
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

TEST_F(AppGuiTest, ASecondStartHandsOverAndExitsWhileTheFirstRuns) {
  Program second;
  ASSERT_GT(second.pid(), 0);
  int status = -1;
  auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (waitpid(second.pid(), &status, WNOHANG) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the second start did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(program_->wait_for("second-instance 1")) << "the start was not handed over";
  for (const std::string window : {"main", "overlay"}) {
    EXPECT_EQ(program_->probe(window, "event"), (nlohmann::json{{"args", 1}})) << window;
  }
  EXPECT_TRUE(program_->running());
}

}  // namespace
