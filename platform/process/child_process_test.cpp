#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <string>
#include <thread>

#include "base/testing/run_task.h"
#include "base/testing/temp_folder.h"
#include "base/timeout.h"
#include "platform/process/testing/process_watch.h"
#include "platform/process/testing/test_child.h"

namespace nubrel::platform::process {
namespace {

using nubrel::testing::TempFolder;
using testing::child_doing;

std::string read_to_end(files::FileHandle fd) {
  std::string text;
  char buffer[4096];
  for (long count; (count = fd.read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// True once nothing of the process is left, not even a zombie (on Windows, once it has ended:
// its object stays while the system holds a handle to it).
bool gone(int pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  return ::kill(pid, 0) != 0 && errno == ESRCH;
#endif
}

// How a child that kill() ended shows it: by the signal, or where there are none by the code.
void expect_killed(const ExitStatus& status) {
#ifdef _WIN32
  EXPECT_EQ(status.code(), kKilledExitCode);
#else
  EXPECT_EQ(status.signal(), SIGKILL);
  EXPECT_EQ(status.text(), "signal: 9 (SIGKILL)");
#endif
}

Child start_ok(const Command& command) {
  auto child = Child::start(command);
  EXPECT_TRUE(child.ok()) << command.program;
  if (!child.ok()) std::abort();
  return std::move(*child);
}

Command with_arguments(Command command, const std::vector<std::string>& arguments,
                       Stream output = Stream::null, Stream error = Stream::null) {
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  command.output = output;
  command.error = error;
  return command;
}

Command hanging(const TempFolder& folder) {
  return child_doing(folder / "hang", "exec sleep 60", {"sleep", "60"});
}

TEST(ExitStatus, SaysHowTheChildEnded) {
  EXPECT_EQ(ExitStatus::exited(0).text(), "exit code: 0");
  EXPECT_EQ(ExitStatus::exited(3).text(), "exit code: 3");
#ifdef _WIN32
  // Windows has no signal names, and a crash ends with the status code of its fault.
  EXPECT_EQ(ExitStatus::killed_by(9).text(), "signal: 9");
  EXPECT_EQ(ExitStatus::exited(static_cast<int>(0xC0000005u)).text(), "exit code: 0xc0000005");
#else
  EXPECT_EQ(ExitStatus::killed_by(9).text(), "signal: 9 (SIGKILL)");
  EXPECT_EQ(ExitStatus::killed_by(15).text(), "signal: 15 (SIGTERM)");
#endif
  EXPECT_TRUE(ExitStatus::exited(0).success());
  EXPECT_FALSE(ExitStatus::exited(1).success());
  EXPECT_FALSE(ExitStatus::killed_by(9).success());
}

// Windows hands a child one command line, which the child splits again: quotes, backslashes
// before them and at the end, and empty arguments must come through as they were.
TEST(Child, PassesEachArgumentUnchangedAndPipesTheOutput) {
  TempFolder folder;
  auto echo = child_doing(folder / "echo-args", "printf '[%s]\\n' \"$@\"; echo oops >&2; exit 3",
                          {"arguments"});
  auto child = start_ok(with_arguments(echo,
                                       {"a b", "$HOME", "*", "; rm -rf /", "", "--", "\"", "a\\",
                                        "a\\\\", "a\\\"b", "x\"y z\"", "tab\there"},
                                       Stream::pipe));
  EXPECT_EQ(read_to_end(child.take_output()),
            "[a b]\n[$HOME]\n[*]\n[; rm -rf /]\n[]\n[--]\n[\"]\n[a\\]\n[a\\\\]\n[a\\\"b]\n[x\"y "
            "z\"]\n[tab\there]\n");
  EXPECT_FALSE(child.take_error()) << "standard error goes to the null device";
  auto status = child.wait();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->text(), "exit code: 3");
}

TEST(Child, StartsInTheWorkingFolderItIsGiven) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "work");
  auto where = child_doing(folder / "where", "pwd", {"folder"});
  where.output = Stream::pipe;
  where.working_folder = folder / "work";
  auto child = start_ok(where);
  EXPECT_EQ(read_to_end(child.take_output()), (folder / "work").string() + "\n");
  auto status = child.wait();
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(status->success());
  where.working_folder = folder / "missing";
  EXPECT_FALSE(Child::start(where).ok());
}

#ifdef _WIN32
// A handle this process left inheritable, and an error mode a child should not take on.
TEST(Child, StartsWithNullInputNoHandleOfOursAndTheDefaultErrorMode) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE leaked = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &leaked, &inheritable, 0));
  const UINT error_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  auto child =
      start_ok({testing::test_child(),
                {"standard-streams", std::to_string(reinterpret_cast<std::uintptr_t>(leaked))},
                Stream::pipe,
                Stream::pipe});
  auto output = child.take_output();
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(output.native()), &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "the end kept here is ours alone";
  EXPECT_EQ(read_to_end(std::move(output)), "null\nclosed\nerror mode 0\n");
  EXPECT_EQ(read_to_end(child.take_error()), "");
  EXPECT_TRUE(child.wait()->success());
  SetErrorMode(error_mode);
  CloseHandle(read_end);
  CloseHandle(leaked);
}
#else
TEST(Child, StartsWithNullInputNoDescriptorOfOursAndDefaultSignals) {
  TempFolder folder;
  // A descriptor that this process forgot to mark close-on-exec, and a signal it ignores.
  int leaked = ::dup2(::open("/dev/null", O_RDONLY), 47);
  ASSERT_EQ(leaked, 47);
  ::signal(SIGPIPE, SIG_IGN);
  auto program = testing::write_script(folder / "descriptors",
                                       "readlink /proc/$$/fd/0\n"
                                       "test -e /proc/$$/fd/47 && echo leaked || echo closed\n"
                                       "sed -n 's/^SigIgn:\\t//p' /proc/$$/status");
  auto child = start_ok({program, {}, Stream::pipe, Stream::pipe});
  auto output = child.take_output();
  EXPECT_TRUE(::fcntl(static_cast<int>(output.native()), F_GETFD) & FD_CLOEXEC);
  auto lines = read_to_end(std::move(output));
  EXPECT_EQ(lines.substr(0, 17), "/dev/null\nclosed\n");
  auto ignored = std::stoull(lines.substr(17), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE is no longer ignored";
  EXPECT_EQ(read_to_end(child.take_error()), "");
  EXPECT_TRUE(child.wait()->success());
  ::close(leaked);
  ::signal(SIGPIPE, SIG_DFL);
}
#endif

TEST(Child, StartsAProgramFoundOnTheSearchPathAndRefusesOneThatIsNot) {
#ifdef _WIN32
  auto found = start_ok({"cmd", {"/c", "exit 0"}});
#else
  auto found = start_ok({"true", {}});
#endif
  EXPECT_TRUE(found.wait()->success());

  const Command missing[] = {{"nubrel-no-such-program", {}}, {"/nonexistent/ffprobe", {}}};
  for (const auto& command : missing) {
    auto child = Child::start(command);
    ASSERT_FALSE(child.ok()) << command.program;
    EXPECT_EQ(child.error(), kStartFailed);
  }
}

TEST(Child, ReleaseKillsAndReapsARunningChild) {
  TempFolder folder;
  int pid;
  {
    auto child = start_ok(hanging(folder));
    pid = child.pid();
    EXPECT_FALSE(child.try_wait()->has_value()) << "still running";
  }
  EXPECT_TRUE(gone(pid));
}

TEST(Child, TryWaitSeesTheKill) {
  TempFolder folder;
  auto child = start_ok(hanging(folder));
  child.kill();
  std::optional<ExitStatus> status;
  for (int attempt = 0; attempt < 1000 && !status; ++attempt) {
    auto polled = child.try_wait();
    ASSERT_TRUE(polled.ok());
    status = *polled;
    if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(status.has_value());
  expect_killed(*status);
  child.kill();  // an ended child is left as it is
  EXPECT_EQ(*child.wait(), *status);
}

TEST(Child, AsyncWaitSuspendsTheTaskUntilTheExitAndCanBeAbandoned) {
  Runtime runtime(2, 1);
  TempFolder folder;
  auto quick = start_ok(child_doing(folder / "quick", "exit 7", {"exit", "7"}));
  auto quick_status = nubrel::testing::run_task(runtime, quick.async_wait());
  ASSERT_TRUE(quick_status.ok());
  EXPECT_EQ(quick_status->code(), 7);

  auto hanging_child = start_ok(hanging(folder));
  auto abandoned = nubrel::testing::run_task(
      runtime, with_timeout(std::chrono::milliseconds(100), hanging_child.async_wait()));
  EXPECT_FALSE(abandoned.has_value());
  EXPECT_FALSE(hanging_child.try_wait()->has_value())
      << "abandoning the wait leaves the child running";
  hanging_child.kill();
  auto killed = nubrel::testing::run_task(runtime, hanging_child.async_wait());
  ASSERT_TRUE(killed.ok());
  expect_killed(*killed);
}

// What a child starts in turn, as yt-dlp starts FFmpeg: in its own group it ends with the child,
// whether the child is killed while it runs or has already ended when it is released.
TEST(Child, AGroupOfItsOwnEndsWithEverythingTheChildStarted) {
  struct Case {
    const char* name;
    const char* after_start;
    const char* then;  // the test child's word for it
    bool kill;
  };
  const Case cases[] = {
      {"killed while running", "exec sleep 600", "sleep", true},
      {"released after its own exit", "exit 3", "exit", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto record = folder / "started";
    Command command = child_doing(
        folder / "starter", "sleep 600 &\necho $! > '" + record.string() + "'\n" + c.after_start,
        {"start-sleeper", record.string(), c.then});
    command.own_process_group = true;
    std::optional<int> started;
    {
      auto child = start_ok(command);
      started = testing::pid_written_to(record);
      ASSERT_TRUE(started.has_value());
      if (c.kill) {
        child.kill();
        expect_killed(*child.wait());
      } else {
        EXPECT_EQ(child.wait()->code(), 3);
        EXPECT_FALSE(testing::has_ended(*started)) << "the leader's exit leaves the rest running";
      }
    }
    EXPECT_TRUE(testing::ends_within(*started));
  }
}

}  // namespace
}  // namespace nubrel::platform::process
