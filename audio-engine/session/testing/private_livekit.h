// A livekit-server of the test's own on loopback, which the test may stop and start again
// without disturbing the shared one; it takes the shared server's key and secret.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nubrel::audio_engine::session::testing {

class PrivateLivekit {
 public:
  PrivateLivekit(std::string binary, std::string key, std::string secret)
      : binary_(std::move(binary)), key_(std::move(key)), secret_(std::move(secret)), port_(free_ports()) {}
  ~PrivateLivekit() { stop(); }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

  // Starts the server and waits until it takes connections.
  bool start() {
    const std::string port = std::to_string(port_);
    const std::string tcp = std::to_string(port_ + 1);
    const std::string udp = std::to_string(port_ + 2);
    std::vector<std::string> args = {binary_, "--dev", "--bind", "127.0.0.1", "--node-ip", "127.0.0.1", "--port", port,
                                     "--rtc.tcp_port", tcp, "--udp-port", udp};
    std::vector<std::string> env = {"LIVEKIT_KEYS=" + key_ + ": " + secret_};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (accepts(port_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Ends the server at once, as a crash would.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
  }

  static bool bindable(int port, int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
  }

  // Signalling, RTC over TCP and RTC over UDP on three neighbouring ports.
  static int free_ports() {
    for (int port = 17880 + static_cast<int>(::getpid() % 300) * 3; port < 29000; port += 3) {
      if (bindable(port, SOCK_STREAM) && bindable(port + 1, SOCK_STREAM) && bindable(port + 2, SOCK_DGRAM)) return port;
    }
    return 17880;
  }

  std::string binary_;
  std::string key_;
  std::string secret_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace nubrel::audio_engine::session::testing
