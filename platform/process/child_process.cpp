#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <utility>

#include "platform/process/search_path.h"

extern char** environ;

namespace nubrel::platform::process {

namespace {

struct Pipe {
  files::FileHandle read;
  files::FileHandle write;
};

std::optional<Pipe> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{files::FileHandle(ends[0]), files::FileHandle(ends[1])};
}

// The spawn's file actions and attributes, freed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Connects one standard descriptor of the child: the write end of a pipe, or /dev/null.
bool connect(SpawnSetup& setup, int target, Stream stream, std::optional<Pipe>& pipe) {
  if (stream == Stream::null) {
    return ::posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", O_WRONLY, 0) ==
           0;
  }
  pipe = make_pipe();
  return pipe && ::posix_spawn_file_actions_adddup2(
                     &setup.actions, static_cast<int>(pipe->write.native()), target) == 0;
}

// The signal mask and ignored signals of this process (SIGPIPE, say) are no business of a child.
bool set_attributes(SpawnSetup& setup, bool own_process_group) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  return ::posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
         ::posix_spawnattr_setsigdefault(&setup.attributes, &all) == 0 &&
         ::posix_spawnattr_setpgroup(&setup.attributes, 0) == 0 &&
         ::posix_spawnattr_setflags(&setup.attributes, flags) == 0;
}

std::optional<std::filesystem::path> program_path(const std::filesystem::path& program) {
  if (program.has_filename() && program == program.filename()) {
    return find_on_search_path(program.native());
  }
  return program;
}

// Called directly: this C library's header declares pidfd_open without C linkage.
int open_exit_watch(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

ExitStatus status_from_wait(int status) {
  if (WIFSIGNALED(status)) return ExitStatus::killed_by(WTERMSIG(status));
  return ExitStatus::exited(WEXITSTATUS(status));
}

}  // namespace

std::string ExitStatus::text() const {
  if (signal_ == 0) return "exit code: " + std::to_string(code_);
  std::string text = "signal: " + std::to_string(signal_);
  if (const char* name = ::sigabbrev_np(signal_)) text += std::string(" (SIG") + name + ")";
  return text;
}

Result<Child> Child::start(const Command& command) {
  auto program = program_path(command.program);
  if (!program) return error(kStartFailed);

  SpawnSetup setup;
  std::optional<Pipe> output;
  std::optional<Pipe> error_output;
  bool prepared =
      ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
          0 &&
      connect(setup, STDOUT_FILENO, command.output, output) &&
      connect(setup, STDERR_FILENO, command.error, error_output) &&
      ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) == 0 &&
      (!command.working_folder ||
       ::posix_spawn_file_actions_addchdir_np(&setup.actions, command.working_folder->c_str()) == 0) &&
      set_attributes(setup, command.own_process_group);
  if (!prepared) return error(kStartFailed);

  std::vector<char*> argv;
  std::string program_text = program->native();
  argv.push_back(program_text.data());
  std::vector<std::string> arguments = command.arguments;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (::posix_spawn(&pid, program_text.c_str(), &setup.actions, &setup.attributes, argv.data(),
                    environ) != 0) {
    return error(kStartFailed);
  }
  Child child(pid, command.own_process_group, files::FileHandle(open_exit_watch(pid)),
              output ? std::move(output->read) : files::FileHandle(),
              error_output ? std::move(error_output->read) : files::FileHandle());
  // Without a descriptor to watch, its exit could never be awaited.
  if (!child.exit_watch_) return error(kStartFailed);
  return child;
}

void Child::detach() {
  pid_ = -1;
  exit_watch_.reset();
  output_.reset();
  error_.reset();
}

void Child::release() {
  if (pid_ > 0 && (group_ || !status_)) {
    kill();
    static_cast<void>(learn_exit(0));
    // The leader was only waited for, so its id stayed out of reach of other groups until now.
    if (group_) {
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  pid_ = -1;
}

Result<std::optional<ExitStatus>> Child::learn_exit(int options) {
  if (status_) return status_;
  if (group_) {
    for (;;) {
      siginfo_t info{};
      if (::waitid(P_PID, pid_, &info, WEXITED | WNOWAIT | options) == 0) {
        if (info.si_pid != pid_) return std::optional<ExitStatus>();
        status_ = info.si_code == CLD_EXITED ? ExitStatus::exited(info.si_status) : ExitStatus::killed_by(info.si_status);
        return status_;
      }
      if (errno != EINTR) return error(kWaitFailed);
    }
  }
  for (;;) {
    int status = 0;
    pid_t reaped = ::waitpid(pid_, &status, options);
    if (reaped == pid_) {
      status_ = status_from_wait(status);
      return status_;
    }
    if (reaped == 0) return std::optional<ExitStatus>();
    if (errno != EINTR) return error(kWaitFailed);
  }
}

Result<std::optional<ExitStatus>> Child::try_wait() { return learn_exit(WNOHANG); }

Result<ExitStatus> Child::wait() {
  NUBREL_TRY(auto status, learn_exit(0));
  return *status;
}

boost::asio::awaitable<Result<ExitStatus>> Child::async_wait() {
  if (status_) co_return *status_;
  // The watch closes its own copy, so a wait abandoned mid-way leaves ours intact.
  int copy = ::fcntl(static_cast<int>(exit_watch_.native()), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) co_return error(kWaitFailed);
  boost::asio::posix::stream_descriptor exit_watch(co_await boost::asio::this_coro::executor, copy);
  boost::system::error_code failed;
  co_await exit_watch.async_wait(boost::asio::posix::descriptor_base::wait_read,
                                 boost::asio::redirect_error(boost::asio::use_awaitable, failed));
  if (failed) co_return error(kWaitFailed);
  co_return wait();
}

void Child::kill() {
  if (pid_ <= 0) return;
  if (group_) {
    ::kill(-pid_, SIGKILL);
  } else if (!status_) {
    ::kill(pid_, SIGKILL);
  }
}

}  // namespace nubrel::platform::process
