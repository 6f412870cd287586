// The real program under Xvfb, started by a test and read line by line.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nubrel::app::testing {

inline constexpr auto kStartLimit = std::chrono::seconds(20);
inline constexpr auto kStopLimit = std::chrono::seconds(10);

// A variable to set, or with no value to remove, in the program's environment.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
};

// One run of the program with its output read line by line.
class Program {
 public:
  // `args` follow the program path; `changes` apply to this process's environment.
  explicit Program(std::vector<std::string> args = {}, const std::vector<EnvironmentChange>& changes = {})
      : Program(NUBREL_PROGRAM, std::move(args), changes) {}

  // Another program than the build's own, such as an installed copy or a launcher of it.
  Program(std::string program, std::vector<std::string> args, const std::vector<EnvironmentChange>& changes) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // WebKit writes the page's console to standard error when standard output is not a terminal.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    std::vector<char*> argv{program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    auto environment = environment_with(changes);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    reader_ = std::thread([this, fd = pipe_fds[0]] { read_lines(fd); });
  }

  ~Program() {
    stop();
    if (reader_.joinable()) reader_.join();
  }

  pid_t pid() const { return pid_; }

  // The first line from line `from` on that contains `needle`, waiting at most `limit`.
  std::optional<std::string> wait_for(const std::string& needle,
                                      std::chrono::seconds limit = kStartLimit, std::size_t from = 0) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    arrived_.wait_for(lock, limit, [&] {
      for (std::size_t i = from; i < lines_.size(); ++i) {
        if (lines_[i].find(needle) != std::string::npos) {
          found = lines_[i];
          return true;
        }
      }
      return closed_;
    });
    return found;
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  // Everything printed so far, one line after the other: what a failure message shows.
  std::string output() const {
    std::string text;
    for (const auto& line : lines()) text += line + "\n";
    return text;
  }

  // The JSON value a probe line carries: "probe <window> <key> <json>", waiting at most `limit`.
  std::optional<nlohmann::json> probe(const std::string& window, const std::string& key,
                                      std::chrono::seconds limit = kStartLimit) {
    std::string prefix = "probe " + window + " " + key + " ";
    auto line = wait_for(prefix, limit);
    if (!line) return std::nullopt;
    return nlohmann::json::parse(line->substr(line->find(prefix) + prefix.size()), nullptr, false);
  }

  // The first value of a probe line "probe <window> <key> <json>" that `accept` takes, from line
  // `from` on, waiting at most `limit`.
  std::optional<nlohmann::json> probe_until(const std::string& window, const std::string& key,
                                            const std::function<bool(const nlohmann::json&)>& accept,
                                            std::chrono::seconds limit = kStartLimit, std::size_t from = 0) {
    const std::string prefix = "probe " + window + " " + key + " ";
    std::unique_lock lock(mutex_);
    std::optional<nlohmann::json> found;
    std::size_t next = from;
    arrived_.wait_for(lock, limit, [&] {
      for (; next < lines_.size(); ++next) {
        const auto at = lines_[next].find(prefix);
        if (at == std::string::npos) continue;
        auto value = nlohmann::json::parse(lines_[next].substr(at + prefix.size()), nullptr, false);
        if (!value.is_discarded() && accept(value)) {
          found = std::move(value);
          return true;
        }
      }
      return closed_;
    });
    return found;
  }

  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The exit status once the program has ended by itself within `limit`.
  std::optional<int> wait_exit(std::chrono::seconds limit = kStartLimit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Ends the program at once, as a crash or the task manager would.
  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // SIGTERM, then SIGKILL if the program has not ended within the limit: a test never hangs on
  // a program that ignores the first.
  void stop() {
    if (pid_ <= 0) return;
    pid_t pid = pid_;
    kill(pid, SIGTERM);
    if (!wait_exit(kStopLimit) && pid_ > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  static std::vector<std::string> environment_with(const std::vector<EnvironmentChange>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      bool changed = false;
      for (const auto& change : changes) changed = changed || text.starts_with(change.name + "=");
      if (!changed) environment.push_back(std::move(text));
    }
    for (const auto& change : changes) {
      if (change.value) environment.push_back(change.name + "=" + *change.value);
    }
    return environment;
  }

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
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  bool closed_ = false;
};

}  // namespace nubrel::app::testing
