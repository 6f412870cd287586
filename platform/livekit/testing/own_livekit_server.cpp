#include "platform/livekit/testing/own_livekit_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nubrel::platform::livekit::testing {
namespace {

using namespace std::chrono_literals;

int loopback_socket(int port, int type, bool connect_to) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((connect_to ? ::connect(fd, raw, sizeof address) : ::bind(fd, raw, sizeof address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool bindable(int port, int type) {
  const int fd = loopback_socket(port, type, false);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Signalling, RTC over TCP and RTC over UDP; away from the shared servers' 7880 range.
int free_ports() {
  for (int port = 17880 + static_cast<int>(::getpid() % 300) * 3; port < 29000; port += 3) {
    if (bindable(port, SOCK_STREAM) && bindable(port + 1, SOCK_STREAM) && bindable(port + 2, SOCK_DGRAM)) return port;
  }
  return 17880;
}

// The port can take connections a moment before the server serves them.
bool answers_http(int port) {
  const int fd = loopback_socket(port, SOCK_STREAM, true);
  if (fd < 0) return false;
  const timeval limit{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const char request[] = "GET / HTTP/1.0\r\n\r\n";
  std::string reply;
  if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1)) {
    char buffer[512];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return reply.find("OK") != std::string::npos;
}

}  // namespace

OwnLivekitServer::OwnLivekitServer(const LivekitServer& shared, Media media)
    : server_(shared), media_(media), port_(free_ports()) {
  server_.url = "ws://127.0.0.1:" + std::to_string(port_);
}

OwnLivekitServer::~OwnLivekitServer() { kill(); }

bool OwnLivekitServer::start() {
  if (pid_ > 0) return true;
  const bool unreachable = media_ == Media::unreachable;
  // A documentation address (TEST-NET-2): packets to it go nowhere. Only IPv4 candidates, all
  // rewritten to it, and an ICE-lite server, which never probes the client's own addresses.
  std::vector<std::string> args = {NUBREL_LIVEKIT_SERVER_BINARY,  "--dev",
                                   "--bind",                      "127.0.0.1",
                                   "--node-ip",                   unreachable ? "198.51.100.1" : "127.0.0.1",
                                   "--port",                      std::to_string(port_),
                                   "--rtc.tcp_port",              std::to_string(port_ + 1),
                                   "--udp-port",                  std::to_string(port_ + 2)};
  if (unreachable) {
    args.insert(args.end(), {"--config-body", "rtc: {use_ice_lite: true, ips: {includes: [0.0.0.0/0]}}"});
  }
  std::vector<std::string> environment{"LIVEKIT_KEYS=" + server_.key + ": " + server_.secret};
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "LIVEKIT_", 8) != 0) environment.emplace_back(*entry);
  std::vector<char*> argv, envp;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (answers_http(port_)) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void OwnLivekitServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace nubrel::platform::livekit::testing
