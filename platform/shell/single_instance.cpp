#include "platform/shell/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/contained.h"

namespace nubrel::platform::shell {

namespace {

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kPollMs = 200;
// The first start answers once its set-up has run, which can take a few seconds on a busy
// machine; a hand-over waits that long, a peer that sends nothing holds the listener less.
constexpr timeval kHandOverLimit{10, 0};
constexpr timeval kReadLimit{2, 0};
constexpr char kTaken = '1';

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

socklen_t abstract_address(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace: no file, gone with the last holder.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

void limit(int fd, int option, const timeval& limit) {
  setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Every field ends with a NUL: the working folder, then each argument.
std::string message_of(const std::vector<std::string>& args, const std::string& cwd) {
  std::string message = cwd + '\0';
  for (const auto& arg : args) message += arg + '\0';
  return message;
}

std::optional<SecondStart> read_message(int fd) {
  std::string message;
  char buffer[4096];
  for (;;) {
    ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    message.append(buffer, static_cast<std::size_t>(count));
    if (message.size() > kMaxMessage) return std::nullopt;
  }
  if (message.empty() || message.back() != '\0') return std::nullopt;
  SecondStart start;
  std::size_t begin = message.find('\0') + 1;
  start.cwd = message.substr(0, begin - 1);
  while (begin < message.size()) {
    std::size_t end = message.find('\0', begin);
    start.args.push_back(message.substr(begin, end - begin));
    begin = end + 1;
  }
  return start;
}

void serve(int listening_fd, std::stop_token stop, const std::function<void(SecondStart)>& deliver) {
  while (!stop.stop_requested()) {
    pollfd waiting{listening_fd, POLLIN, 0};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    Fd peer(accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0 || !peer_is_this_user(peer.get())) continue;
    limit(peer.get(), SO_RCVTIMEO, kReadLimit);
    limit(peer.get(), SO_SNDTIMEO, kReadLimit);
    auto start = read_message(peer.get());
    if (!start) continue;
    deliver(std::move(*start));
    (void)send_all(peer.get(), std::string_view(&kTaken, 1));
  }
}

}  // namespace

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& name) {
  sockaddr_un address;
  if (name.empty() || name.size() >= sizeof address.sun_path) return error(errc::instance_lock_unavailable);
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return error(errc::instance_lock_unavailable);
  socklen_t length = abstract_address(name, address);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    if (errno != EADDRINUSE) return error(errc::instance_lock_unavailable);
    return std::unique_ptr<SingleInstance>(new SingleInstance(name, -1));
  }
  if (::listen(fd.get(), 16) != 0) return error(errc::instance_lock_unavailable);
  return std::unique_ptr<SingleInstance>(new SingleInstance(name, fd.release()));
}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    listener_.request_stop();
    listener_.join();
  }
  if (listening_fd_ >= 0) close(listening_fd_);
}

Status SingleInstance::hand_over(const std::vector<std::string>& args, const std::string& cwd) const {
  const auto failed = [] { return error(errc::instance_handover_failed); };
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return failed();
  limit(fd.get(), SO_RCVTIMEO, kHandOverLimit);
  limit(fd.get(), SO_SNDTIMEO, kHandOverLimit);
  sockaddr_un address;
  socklen_t length = abstract_address(name_, address);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return failed();
  // Another user could hold the name: the arguments (a sign-in link among them) stay here then.
  if (!peer_is_this_user(fd.get())) return failed();
  if (!send_all(fd.get(), message_of(args, cwd)) || shutdown(fd.get(), SHUT_WR) != 0) return failed();
  char answer = 0;
  ssize_t count;
  do {
    count = recv(fd.get(), &answer, 1, 0);
  } while (count < 0 && errno == EINTR);
  if (count != 1 || answer != kTaken) return failed();
  return {};
}

void SingleInstance::listen(std::function<void(SecondStart)> deliver) {
  if (!first() || listener_.joinable()) return;
  listener_ = std::jthread([fd = listening_fd_, deliver = std::move(deliver)](std::stop_token stop) {
    run_contained("single-instance listener", [&] { serve(fd, stop, deliver); });
  });
}

}  // namespace nubrel::platform::shell
