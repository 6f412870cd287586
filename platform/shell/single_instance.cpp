#include "platform/shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "base/contained.h"
#include "platform/files/file_handle.h"
#include "platform/shell/detail/hand_over.h"

namespace nubrel::platform::shell {

namespace {

using files::FileHandle;

struct Address {
  sockaddr_un socket{};
  socklen_t length = 0;
};

int fd_of(const FileHandle& handle) { return static_cast<int>(handle.native()); }

constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kPollMs = 200;
// The first start answers once its set-up has run, which can take a few seconds on a busy
// machine; a hand-over waits that long, a peer that sends nothing holds the listener less.
constexpr timeval kHandOverLimit{10, 0};
constexpr timeval kReadLimit{2, 0};
constexpr char kTaken = '1';
// A holder binds its name a moment before it listens on it.
constexpr int kNotListeningRetries = 10;
constexpr auto kNotListeningPause = std::chrono::milliseconds(20);

FileHandle stream_socket() { return FileHandle(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// The runtime folder when it is this user's alone (owned by the user, closed to everyone else); a
// folder that others can enter or that another user owns could hold a planted socket.
std::optional<std::string> runtime_folder() {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr || folder[0] != '/') return std::nullopt;
  struct stat info{};
  if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return std::string(folder);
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
  return detail::second_start_of(message);
}

void serve(int listening_fd, std::stop_token stop, const std::function<void(SecondStart)>& deliver) {
  while (!stop.stop_requested()) {
    pollfd waiting{listening_fd, POLLIN, 0};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    FileHandle peer(accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer || !peer_is_this_user(fd_of(peer))) continue;
    limit(fd_of(peer), SO_RCVTIMEO, kReadLimit);
    limit(fd_of(peer), SO_SNDTIMEO, kReadLimit);
    auto start = read_message(fd_of(peer));
    if (!start) continue;
    deliver(std::move(*start));
    (void)send_all(fd_of(peer), std::string_view(&kTaken, 1));
  }
}

// The inodes of the sockets bound to any of `addresses`, in /proc/net/unix's spelling: "@name"
// for an abstract name, else the path.
std::set<std::string> bound_socket_inodes(const std::set<std::string>& addresses) {
  std::set<std::string> inodes;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, address;
    if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode)) continue;
    std::getline(fields >> std::ws, address);
    if (addresses.contains(address)) inodes.insert("socket:[" + inode + "]");
  }
  return inodes;
}

}  // namespace

// The abstract namespace is every user's: the name carries the user id.
std::string program_instance_name(std::string_view scope) {
  return std::string(kProgramInstance) + "." + std::to_string(getuid()) + std::string(scope);
}

struct SingleInstance::Held {
  std::string name;
  Address address;
  FileHandle listening;
  FileHandle lock_file;
};

SingleInstance::SingleInstance(std::unique_ptr<Held> held) : held_(std::move(held)) {}

bool SingleInstance::first() const { return held_->listening.valid(); }

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& name) {
  if (name.empty() || name.size() >= sizeof(sockaddr_un::sun_path)) return error(errc::instance_lock_unavailable);
  Address abstract;
  abstract.socket.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace: no file, gone with the last holder.
  std::memcpy(abstract.socket.sun_path + 1, name.data(), name.size());
  abstract.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

  FileHandle fd = stream_socket();
  if (!fd) return error(errc::instance_lock_unavailable);
  if (bind(fd_of(fd), reinterpret_cast<const sockaddr*>(&abstract.socket), abstract.length) == 0) {
    if (::listen(fd_of(fd), 16) != 0) return error(errc::instance_lock_unavailable);
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(std::make_unique<Held>(Held{name, abstract, std::move(fd), {}})));
  }
  if (errno != EADDRINUSE) return error(errc::instance_lock_unavailable);
  // A listener's credentials are those it had when it began to listen.
  for (int attempt = 0;; ++attempt) {
    FileHandle probe = stream_socket();
    if (!probe) return error(errc::instance_lock_unavailable);
    // A listener that never accepts must not hold the start at a full queue.
    limit(fd_of(probe), SO_SNDTIMEO, kReadLimit);
    const auto* peer = reinterpret_cast<const sockaddr*>(&abstract.socket);
    if (connect(fd_of(probe), peer, abstract.length) == 0) {
      if (peer_is_this_user(fd_of(probe))) {
        return std::unique_ptr<SingleInstance>(
            new SingleInstance(std::make_unique<Held>(Held{name, abstract, {}, {}})));
      }
      break;
    }
    if (errno != ECONNREFUSED || attempt == kNotListeningRetries) break;
    std::this_thread::sleep_for(kNotListeningPause);
  }
  return claim_in_runtime_folder(name);
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim_in_runtime_folder(const std::string& name) {
  auto folder = runtime_folder();
  if (!folder) return error(errc::instance_lock_unavailable);
  const std::string path = *folder + "/" + name;
  Address address;
  if (path.size() >= sizeof address.socket.sun_path) return error(errc::instance_lock_unavailable);
  address.socket.sun_family = AF_UNIX;
  std::memcpy(address.socket.sun_path, path.c_str(), path.size() + 1);
  address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);

  FileHandle lock(
      ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return error(errc::instance_lock_unavailable);
  if (flock(fd_of(lock), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return error(errc::instance_lock_unavailable);
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(std::make_unique<Held>(Held{name, address, {}, {}})));
  }
  // The lock is ours, so a socket left under the name is a dead holder's.
  ::unlink(path.c_str());
  FileHandle fd = stream_socket();
  const auto* own = reinterpret_cast<const sockaddr*>(&address.socket);
  if (!fd || bind(fd_of(fd), own, address.length) != 0 ||
      ::listen(fd_of(fd), 16) != 0) {
    return error(errc::instance_lock_unavailable);
  }
  auto held = std::make_unique<Held>(Held{name, address, std::move(fd), std::move(lock)});
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(held)));
}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    listener_.request_stop();
    listener_.join();
  }
  // Still under the lock file's lock, which goes last.
  if (first() && held_->lock_file) ::unlink(held_->address.socket.sun_path);
  held_->listening.reset();
  held_->lock_file.reset();
}

Status SingleInstance::hand_over(const std::vector<std::string>& args, const std::string& cwd) const {
  const auto failed = [] { return error(errc::instance_handover_failed); };
  FileHandle fd = stream_socket();
  if (!fd) return failed();
  limit(fd_of(fd), SO_RCVTIMEO, kHandOverLimit);
  limit(fd_of(fd), SO_SNDTIMEO, kHandOverLimit);
  const Address& address = held_->address;
  const auto* holder = reinterpret_cast<const sockaddr*>(&address.socket);
  if (connect(fd_of(fd), holder, address.length) != 0) return failed();
  // Another user could hold the name: the arguments (a sign-in link among them) stay here then.
  if (!peer_is_this_user(fd_of(fd))) return failed();
  if (!send_all(fd_of(fd), detail::hand_over_fields(args, cwd)) || shutdown(fd_of(fd), SHUT_WR) != 0) {
    return failed();
  }
  char answer = 0;
  ssize_t count;
  do {
    count = recv(fd_of(fd), &answer, 1, 0);
  } while (count < 0 && errno == EINTR);
  if (count != 1 || answer != kTaken) return failed();
  return {};
}

void SingleInstance::listen(std::function<void(SecondStart)> deliver) {
  if (!first() || listener_.joinable()) return;
  const int listening = fd_of(held_->listening);
  listener_ = std::jthread([fd = listening, deliver = std::move(deliver)](std::stop_token stop) {
    run_contained("single-instance listener", [&] { serve(fd, stop, deliver); });
  });
}

bool SingleInstance::held_by(int pid) const {
  std::set<std::string> addresses{"@" + held_->name};
  if (auto folder = runtime_folder()) addresses.insert(*folder + "/" + held_->name);
  const auto inodes = bound_socket_inodes(addresses);
  if (inodes.empty()) return false;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failed)) {
    std::error_code unreadable;
    auto target = std::filesystem::read_symlink(entry.path(), unreadable);
    if (!unreadable && inodes.contains(target.string())) return true;
  }
  return false;
}

}  // namespace nubrel::platform::shell
