// Child processes started from an argument list, never through a shell. A child reads standard
// input from the null device and inherits no descriptor or handle beyond its three standard ones;
// the pipes this process keeps are close-on-exec (not inheritable on Windows). Releasing a `Child`
// that still runs kills and reaps it, so no child outlives its owner or lingers as a zombie,
// unless it was detached.
//
// A `Child` has one owner at a time and is not used from two threads at once; it may move to
// another thread while no wait is pending.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/files/file_handle.h"

namespace nubrel::platform::process {

// The program is missing, is not executable, or a pipe could not be made.
inline constexpr char kStartFailed[] = "process_start_failed";
// The exit could not be learnt, or the wait was cancelled.
inline constexpr char kWaitFailed[] = "process_wait_failed";
// The exit code of a child that kill() ended where the system has no signals (Windows): the
// shells' code for a child ended by SIGKILL.
inline constexpr int kKilledExitCode = 137;

// Where a child's standard output or standard error goes.
enum class Stream { null, pipe };

struct Command {
  // A path, or a bare file name looked up with find_on_search_path.
  std::filesystem::path program;
  std::vector<std::string> arguments;
  Stream output = Stream::null;
  Stream error = Stream::null;
  // Where the child starts; this process's own folder when none. A relative program is then
  // found from that folder.
  std::optional<std::filesystem::path> working_folder;
  // The child leads a process group of its own (on Windows, a job object), and kill() and
  // releasing the `Child` end the whole group: what the child starts in turn goes with it.
  bool own_process_group = false;
};

class ExitStatus {
 public:
  static ExitStatus exited(int code) { return ExitStatus(code, 0); }
  static ExitStatus killed_by(int signal) { return ExitStatus(0, signal); }

  bool success() const { return signal_ == 0 && code_ == 0; }
  std::optional<int> code() const {
    return signal_ == 0 ? std::optional<int>(code_) : std::nullopt;
  }
  std::optional<int> signal() const {
    return signal_ != 0 ? std::optional<int>(signal_) : std::nullopt;
  }
  // "exit code: 1", "signal: 9 (SIGKILL)"; a Windows status code in hex ("exit code: 0xc0000005").
  std::string text() const;

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;

 private:
  ExitStatus(int code, int signal) : code_(code), signal_(signal) {}
  int code_;
  int signal_;
};

class Child {
 public:
  // Fails with kStartFailed; nothing is left running then.
  static Result<Child> start(const Command& command);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  int pid() const { return pid_; }

  // The read ends of the pipes, once each (read them with platform/process/pipe_reader.h); an
  // empty handle when the stream is no pipe.
  files::FileHandle take_output() { return std::move(output_); }
  files::FileHandle take_error() { return std::move(error_); }

  // Never blocks: the exit status once the child has ended, none while it runs.
  Result<std::optional<ExitStatus>> try_wait();
  // Blocks the calling thread until the child ends.
  Result<ExitStatus> wait();
  // Suspends the calling task, not its thread, until the child ends. Cancelling the task ends
  // the wait with kWaitFailed and leaves the child running.
  boost::asio::awaitable<Result<ExitStatus>> async_wait();

  // Sends SIGKILL (on Windows, terminates it with kKilledExitCode); a child that has already ended
  // is left as it is, but the rest of its own process group is killed all the same.
  void kill();

  // Gives the child up: it runs on past this `Child` and this process, and its exit is never
  // learnt. Only for a hand-over that must outlive the program, such as an update's installer
  // started just before the program ends.
  void detach();

 private:
  Child(int pid, bool group, files::FileHandle exit_watch, files::FileHandle output,
        files::FileHandle error);
  void release();
  Result<std::optional<ExitStatus>> learn_exit(int options);

  int pid_ = -1;
  // A group leader's exit is learnt without reaping it, so its id cannot name another group
  // before the group is killed.
  bool group_ = false;
  files::FileHandle exit_watch_;  // readable once the child has ended (the process on Windows)
  files::FileHandle job_;         // the group on Windows
  files::FileHandle output_;
  files::FileHandle error_;
  std::optional<ExitStatus> status_;
};

}  // namespace nubrel::platform::process
