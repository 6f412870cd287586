#include <windows.h>
// Both need windows.h first.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>

#include "base/contained.h"
#include "platform/files/file_handle.h"
#include "platform/files/wide_text.h"
#include "platform/files/windows_handle.h"
#include "platform/shell/detail/hand_over.h"
#include "platform/shell/detail/instance_pipe.h"
#include "platform/shell/single_instance.h"

namespace nubrel::platform::shell {

namespace {

using files::FileHandle;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxName = 107;
constexpr std::uint32_t kMaxMessage = 1 << 20;
constexpr DWORD kPipeBuffer = 4096;
constexpr auto kPoll = std::chrono::milliseconds(200);
// The first start answers once its set-up has run, which can take a few seconds on a busy
// machine; a hand-over waits that long, a peer that sends nothing holds the listener less.
constexpr auto kHandOverLimit = std::chrono::seconds(10);
constexpr auto kReadLimit = std::chrono::seconds(2);
constexpr char kTaken = '1';

FileHandle owned(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

// This process's user, as its token names it.
class OwnUser {
 public:
  OwnUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = sizeof buffer_;
    ok_ = GetTokenInformation(token, TokenUser, buffer_, size, &size) != 0;
    CloseHandle(token);
  }
  PSID sid() const {
    return ok_ ? reinterpret_cast<const TOKEN_USER*>(buffer_)->User.Sid : nullptr;
  }
  std::wstring text() const {
    LPWSTR text = nullptr;
    if (!sid() || !ConvertSidToStringSidW(sid(), &text)) return {};
    std::wstring copy(text);
    LocalFree(text);
    return copy;
  }

 private:
  alignas(TOKEN_USER) unsigned char buffer_[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  bool ok_ = false;
};

DWORD milliseconds_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

// One overlapped read or write of the whole buffer, cut off at `deadline` or when `stop` is set.
bool transfer_all(HANDLE pipe, bool write, char* data, DWORD size, Clock::time_point deadline,
                  HANDLE stop = nullptr) {
  FileHandle done = owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) return false;
  while (size > 0) {
    OVERLAPPED io{};
    io.hEvent = files::windows_handle(done);
    BOOL started = write ? WriteFile(pipe, data, size, nullptr, &io)
                         : ReadFile(pipe, data, size, nullptr, &io);
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    HANDLE waits[] = {io.hEvent, stop};
    DWORD woke = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, milliseconds_until(deadline));
    DWORD count = 0;
    if (woke != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &io);
      GetOverlappedResult(pipe, &io, &count, TRUE);
      return false;
    }
    if (!GetOverlappedResult(pipe, &io, &count, FALSE) || count == 0) return false;
    data += count;
    size -= count;
  }
  return true;
}

// The hand-over's fields after their length in four bytes, least significant first.
std::string message_of(const std::vector<std::string>& args, const std::string& cwd) {
  const std::string body = detail::hand_over_fields(args, cwd);
  std::string message(4, '\0');
  const auto length = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) message[i] = static_cast<char>((length >> (8 * i)) & 0xff);
  return message + body;
}

std::optional<SecondStart> read_message(HANDLE pipe, HANDLE stop) {
  const auto deadline = Clock::now() + kReadLimit;
  unsigned char prefix[4];
  if (!transfer_all(pipe, false, reinterpret_cast<char*>(prefix), 4, deadline, stop)) {
    return std::nullopt;
  }
  const std::uint32_t length =
      prefix[0] | prefix[1] << 8 | prefix[2] << 16 | std::uint32_t(prefix[3]) << 24;
  if (length == 0 || length > kMaxMessage) return std::nullopt;
  std::string message(length, '\0');
  if (!transfer_all(pipe, false, message.data(), length, deadline, stop)) return std::nullopt;
  return detail::second_start_of(message);
}

// Waits for the next client on the pipe's one instance; false when stopped.
bool await_client(HANDLE pipe, HANDLE stop) {
  for (;;) {
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return false;
    FileHandle connected = owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!connected) return false;
    OVERLAPPED io{};
    io.hEvent = files::windows_handle(connected);
    if (ConnectNamedPipe(pipe, &io)) return true;
    const DWORD failure = GetLastError();
    if (failure == ERROR_PIPE_CONNECTED) return true;
    if (failure == ERROR_IO_PENDING) {
      HANDLE waits[] = {io.hEvent, stop};
      DWORD count = 0;
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &io);
        GetOverlappedResult(pipe, &io, &count, TRUE);
        return false;
      }
      if (GetOverlappedResult(pipe, &io, &count, FALSE)) return true;
    }
    // A client that came and went before it was taken (or a pipe in a bad state): start afresh.
    DisconnectNamedPipe(pipe);
    if (failure != ERROR_NO_DATA) WaitForSingleObject(stop, static_cast<DWORD>(kPoll.count()));
  }
}

void serve(HANDLE pipe, std::stop_token stop, const std::function<void(SecondStart)>& deliver) {
  FileHandle stopped = owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stopped) return;
  std::stop_callback wake(stop, [&stopped] { SetEvent(files::windows_handle(stopped)); });
  while (await_client(pipe, files::windows_handle(stopped))) {
    if (auto start = read_message(pipe, files::windows_handle(stopped))) {
      deliver(std::move(*start));
      char answer = kTaken;
      const auto deadline = Clock::now() + kReadLimit;
      if (transfer_all(pipe, true, &answer, 1, deadline, files::windows_handle(stopped))) {
        // Disconnecting drops what the client has not read yet: wait for it to close its end.
        char rest;
        (void)transfer_all(pipe, false, &rest, 1, deadline, files::windows_handle(stopped));
      }
    }
    DisconnectNamedPipe(pipe);
  }
}

// Only this user may open the pipe or make an instance of it; the owner is named, so a client
// can tell this user's pipe from one another user made first under the same name.
FileHandle create_pipe(const std::wstring& name, const OwnUser& user) {
  const std::wstring sid = user.text();
  if (sid.empty()) return {};
  const std::wstring descriptor = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                            &security, nullptr)) {
    return {};
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
  HANDLE pipe = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBuffer,
      kPipeBuffer, 0, &attributes);
  const DWORD failure = GetLastError();
  LocalFree(security);
  SetLastError(failure);
  return owned(pipe);
}

bool owned_by(HANDLE pipe, const OwnUser& user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &security) != ERROR_SUCCESS) {
    return false;
  }
  const bool same = owner != nullptr && user.sid() != nullptr && EqualSid(owner, user.sid());
  LocalFree(security);
  return same;
}

// A client end of the holder's pipe, waiting while it serves another until `deadline`. The
// holder may only identify this process, never act as it.
FileHandle connect_to(const std::wstring& name, Clock::time_point deadline) {
  for (;;) {
    HANDLE pipe = CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return owned(pipe);
    if (GetLastError() != ERROR_PIPE_BUSY) return {};
    const DWORD left = milliseconds_until(deadline);
    if (left == 0) return {};
    // Without a free instance Wine returns at once, so the wait is paced here as well.
    if (!WaitNamedPipeW(name.c_str(), left)) Sleep(std::min<DWORD>(left, 20));
  }
}

// The mutex is never waited on, only seen, and never closed: it lasts as long as the process, so
// an installer that finds it knows a client still runs, also while one shuts down.
void hold_mutex(const std::string& name) {
  static std::mutex guard;
  static std::set<std::string> held;
  std::lock_guard lock(guard);
  if (held.contains(name)) return;
  if (CreateMutexW(nullptr, FALSE, files::wide_from_utf8("Local\\" + name).c_str()) != nullptr) {
    held.insert(name);
  }
}

}  // namespace

std::wstring detail::instance_pipe_name(const std::string& name) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + files::wide_from_utf8(name) + L"." + OwnUser().text() + L"." +
         std::to_wstring(session);
}

// The mutex's Local namespace is the session's, and the pipe's name carries the user.
std::string program_instance_name(std::string_view scope) {
  return std::string(kProgramInstance) + std::string(scope);
}

struct SingleInstance::Held {
  std::wstring pipe_name;
  FileHandle listening;
};

SingleInstance::SingleInstance(std::unique_ptr<Held> held) : held_(std::move(held)) {}

bool SingleInstance::first() const { return held_->listening.valid(); }

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name.find('\\') != std::string::npos) {
    return error(errc::instance_lock_unavailable);
  }
  auto held = std::make_unique<Held>();
  held->pipe_name = detail::instance_pipe_name(name);
  // A mutex that cannot be made (another user's object under the name) changes nothing: the
  // pipe alone tells whether an instance runs.
  hold_mutex(name);
  const OwnUser user;
  held->listening = create_pipe(held->pipe_name, user);
  if (!held->listening) {
    const DWORD failure = GetLastError();
    // The name is taken: by this user's running instance, or else the hand-over will refuse it.
    if (failure != ERROR_ACCESS_DENIED && failure != ERROR_PIPE_BUSY) {
      return error(errc::instance_lock_unavailable);
    }
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(held)));
}

SingleInstance::~SingleInstance() {
  if (listener_.joinable()) {
    listener_.request_stop();
    listener_.join();
  }
  held_->listening.reset();
}

Status SingleInstance::hand_over(const std::vector<std::string>& args,
                                 const std::string& cwd) const {
  const auto failed = [] { return error(errc::instance_handover_failed); };
  const auto deadline = Clock::now() + kHandOverLimit;
  FileHandle pipe = connect_to(held_->pipe_name, deadline);
  if (!pipe) return failed();
  // Another user could have made the pipe first: the arguments (a sign-in link among them) stay
  // here then.
  if (!owned_by(files::windows_handle(pipe), OwnUser())) return failed();
  std::string message = message_of(args, cwd);
  if (message.size() > std::numeric_limits<DWORD>::max()) return failed();
  if (!transfer_all(files::windows_handle(pipe), true, message.data(), static_cast<DWORD>(message.size()),
                    deadline)) {
    return failed();
  }
  char answer = 0;
  if (!transfer_all(files::windows_handle(pipe), false, &answer, 1, deadline) || answer != kTaken) {
    return failed();
  }
  return {};
}

void SingleInstance::listen(std::function<void(SecondStart)> deliver) {
  if (!first() || listener_.joinable()) return;
  HANDLE pipe = files::windows_handle(held_->listening);
  listener_ = std::jthread([pipe, deliver = std::move(deliver)](std::stop_token stop) {
    run_contained("single-instance listener", [&] { serve(pipe, stop, deliver); });
  });
}

bool SingleInstance::held_by(int pid) const {
  if (first()) return static_cast<DWORD>(pid) == GetCurrentProcessId();
  FileHandle pipe = connect_to(held_->pipe_name, Clock::now() + kReadLimit);
  ULONG server = 0;
  return pipe && GetNamedPipeServerProcessId(files::windows_handle(pipe), &server) &&
         server == static_cast<ULONG>(pid);
}

}  // namespace nubrel::platform::shell
