#include "platform/process/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/testing/run_task.h"
#include "base/testing/temp_folder.h"
#include "base/timeout.h"
#include "platform/process/testing/process_watch.h"
#include "platform/process/testing/script.h"

namespace nubrel::platform::process {
namespace {

using nubrel::testing::TempFolder;
using testing::write_script;

std::string read_to_end(files::FileHandle fd) {
  std::string text;
  char buffer[4096];
  for (long count; (count = fd.read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// True once nothing of the process is left, not even a zombie.
bool gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

Child start_ok(const Command& command) {
  auto child = Child::start(command);
  EXPECT_TRUE(child.ok()) << command.program;
  if (!child.ok()) std::abort();
  return std::move(*child);
}

TEST(ExitStatus, SaysHowTheChildEnded) {
  EXPECT_EQ(ExitStatus::exited(0).text(), "exit code: 0");
  EXPECT_EQ(ExitStatus::exited(3).text(), "exit code: 3");
  EXPECT_EQ(ExitStatus::killed_by(9).text(), "signal: 9 (SIGKILL)");
  EXPECT_EQ(ExitStatus::killed_by(15).text(), "signal: 15 (SIGTERM)");
  EXPECT_TRUE(ExitStatus::exited(0).success());
  EXPECT_FALSE(ExitStatus::exited(1).success());
  EXPECT_FALSE(ExitStatus::killed_by(9).success());
}

TEST(Child, PassesEachArgumentUnchangedAndPipesTheOutput) {
  TempFolder folder;
  auto program =
      write_script(folder / "echo-args", "printf '[%s]\\n' \"$@\"; echo oops >&2; exit 3");
  auto child = start_ok({program, {"a b", "$HOME", "*", "; rm -rf /", "", "--"}, Stream::pipe});
  EXPECT_EQ(read_to_end(child.take_output()), "[a b]\n[$HOME]\n[*]\n[; rm -rf /]\n[]\n[--]\n");
  EXPECT_FALSE(child.take_error()) << "standard error goes to the null device";
  auto status = child.wait();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->text(), "exit code: 3");
}

TEST(Child, StartsInTheWorkingFolderItIsGiven) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "work");
  auto program = write_script(folder / "where", "pwd");
  auto child = start_ok({program, {}, Stream::pipe, Stream::null, folder / "work"});
  EXPECT_EQ(read_to_end(child.take_output()), (folder / "work").string() + "\n");
  auto status = child.wait();
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(status->success());
  EXPECT_FALSE(Child::start({program, {}, Stream::pipe, Stream::null, folder / "missing"}).ok());
}

TEST(Child, StartsWithNullInputNoDescriptorOfOursAndDefaultSignals) {
  TempFolder folder;
  // A descriptor that this process forgot to mark close-on-exec, and a signal it ignores.
  int leaked = ::dup2(::open("/dev/null", O_RDONLY), 47);
  ASSERT_EQ(leaked, 47);
  ::signal(SIGPIPE, SIG_IGN);
  auto program = write_script(folder / "descriptors",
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

TEST(Child, StartsAProgramFoundOnTheSearchPathAndRefusesOneThatIsNot) {
  auto found = start_ok({"true", {}});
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
  auto program = write_script(folder / "hang", "exec sleep 60");
  int pid;
  {
    auto child = start_ok({program, {}});
    pid = child.pid();
    EXPECT_FALSE(child.try_wait()->has_value()) << "still running";
  }
  EXPECT_TRUE(gone(pid));
}

TEST(Child, TryWaitSeesTheSignalAfterAKill) {
  TempFolder folder;
  auto child = start_ok({write_script(folder / "hang", "exec sleep 60"), {}});
  child.kill();
  std::optional<ExitStatus> status;
  for (int attempt = 0; attempt < 1000 && !status; ++attempt) {
    auto polled = child.try_wait();
    ASSERT_TRUE(polled.ok());
    status = *polled;
    if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->signal(), SIGKILL);
  EXPECT_EQ(status->text(), "signal: 9 (SIGKILL)");
  child.kill();  // an ended child is left as it is
  EXPECT_EQ(*child.wait(), *status);
}

TEST(Child, AsyncWaitSuspendsTheTaskUntilTheExitAndCanBeAbandoned) {
  Runtime runtime(2, 1);
  TempFolder folder;
  auto quick = start_ok({write_script(folder / "quick", "exit 7"), {}});
  auto quick_status = nubrel::testing::run_task(runtime, quick.async_wait());
  ASSERT_TRUE(quick_status.ok());
  EXPECT_EQ(quick_status->code(), 7);

  auto hanging = start_ok({write_script(folder / "hang", "exec sleep 60"), {}});
  auto abandoned = nubrel::testing::run_task(
      runtime, with_timeout(std::chrono::milliseconds(100), hanging.async_wait()));
  EXPECT_FALSE(abandoned.has_value());
  EXPECT_FALSE(hanging.try_wait()->has_value()) << "abandoning the wait leaves the child running";
  hanging.kill();
  auto killed = nubrel::testing::run_task(runtime, hanging.async_wait());
  ASSERT_TRUE(killed.ok());
  EXPECT_EQ(killed->signal(), SIGKILL);
}

// What a child starts in turn, as yt-dlp starts FFmpeg: in its own group it ends with the child,
// whether the child is killed while it runs or has already ended when it is released.
TEST(Child, AGroupOfItsOwnEndsWithEverythingTheChildStarted) {
  struct Case {
    const char* name;
    const char* after_start;
    bool kill;
  };
  const Case cases[] = {
      {"killed while running", "exec sleep 600", true},
      {"released after its own exit", "exit 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Command command{write_script(folder / "starter",
                                 "sleep 600 &\necho $! > '" + (folder / "started").string() + "'\n" + c.after_start),
                    {}};
    command.own_process_group = true;
    std::optional<int> started;
    {
      auto child = start_ok(command);
      started = testing::pid_written_to(folder / "started");
      ASSERT_TRUE(started.has_value());
      if (c.kill) {
        child.kill();
        EXPECT_EQ(child.wait()->signal(), SIGKILL);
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
