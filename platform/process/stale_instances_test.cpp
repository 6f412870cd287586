#include "platform/process/stale_instances.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/process/child_process.h"
#include "platform/process/testing/test_child.h"
#include "platform/shell/single_instance.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/shell/single_instance.h"
#include "platform/shell/testing/socket_holder.h"
#endif

#include <chrono>
#include <thread>

#include "base/testing/temp_folder.h"

namespace nubrel::platform::process {
namespace {

#ifdef _WIN32

const auto no_lock = [](int) { return false; };

// A copy of the test child at `program`, waiting to be ended.
Child start(const std::filesystem::path& program) {
  std::filesystem::create_directories(program.parent_path());
  if (!std::filesystem::exists(program)) std::filesystem::copy_file(testing::test_child(), program);
  auto child = Child::start({program, {"sleep", "300"}});
  EXPECT_TRUE(child.ok()) << program;
  if (!child.ok()) std::abort();
  return std::move(*child);
}

bool runs(Child& child) {
  auto status = child.try_wait();
  return status.ok() && !status->has_value();
}

// Windows file names ignore case, so another spelling of the path names the same program.
TEST(StaleProcesses, OnlyCopiesOfTheSameExecutableAreEnded) {
  nubrel::testing::TempFolder folder;
  const auto same = folder / "a" / "client.exe";
  Child stale = start(same);
  Child stale_too = start(same);
  Child others[] = {start(folder / "b" / "client.exe"), start(folder / "a" / "clientx.exe")};

  EXPECT_EQ(terminate_stale_instances({}, no_lock), 0);
  EXPECT_EQ(terminate_stale_instances(folder / "a" / "CLIENT.EXE", no_lock), 2);

  for (Child* ended : {&stale, &stale_too}) {
    auto status = ended->wait();
    ASSERT_TRUE(status.ok());
    EXPECT_FALSE(status->success());
  }
  for (auto& other : others) EXPECT_TRUE(runs(other)) << "left alone";
}

// A copy of the client's stand-in at `program`, once it has done `job` ("hold NAME",
// "hold-mutex NAME").
Child start_holder(const std::filesystem::path& program, const std::vector<std::string>& job) {
  if (!std::filesystem::exists(program)) {
    std::filesystem::copy_file(std::filesystem::absolute(NUBREL_INSTANCE_HOLDER), program);
  }
  auto child = Child::start({program, job, Stream::pipe});
  EXPECT_TRUE(child.ok()) << program;
  if (!child.ok()) std::abort();
  char ready[6];
  EXPECT_EQ(child->take_output().read(ready, sizeof ready), 6) << job.front();
  return std::move(*child);
}

// A running client is no stale copy: one that holds the instance, as the shell tells.
TEST(StaleProcesses, ACopyThatHoldsTheLockIsLeftAlone) {
  nubrel::testing::TempFolder folder;
  const auto copy = folder / "client.exe";
  const std::string name = "com.nubrel.app.stale-test." + std::to_string(GetCurrentProcessId());
  Child holding = start_holder(copy, {"hold", name});
  // The instance's mutex alone makes no running client: a copy that holds it but takes no
  // hand-overs is stale.
  Child stale = start_holder(copy, {"hold-mutex", name});

  auto instance = platform::shell::SingleInstance::claim(name);
  ASSERT_TRUE(instance.ok());
  ASSERT_FALSE((*instance)->first());
  EXPECT_EQ(terminate_stale_instances(copy, [&](int pid) { return (*instance)->held_by(pid); }), 1);
  EXPECT_FALSE(stale.wait()->success());
  EXPECT_TRUE(runs(holding));
}

#else

pid_t start(const std::filesystem::path& program) {
  pid_t child = fork();
  if (child == 0) {
    execl(program.c_str(), program.c_str(), "300", nullptr);
    _exit(127);
  }
  return child;
}

// Waits, bounded, until the child has exec'd the program.
bool runs(pid_t pid, const std::filesystem::path& program) {
  for (int i = 0; i < 500; ++i) {
    std::error_code failure;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failure) ==
        program) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const auto no_lock = [](int) { return false; };

TEST(StaleProcesses, OnlyCopiesOfTheSameExecutableAreEnded) {
  auto folder =
      std::filesystem::temp_directory_path() / ("nubrel-stale-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "a");
  std::filesystem::create_directories(folder / "b");
  const auto same = folder / "a" / "client";
  const auto other_folder = folder / "b" / "client";
  const auto longer_name = folder / "a" / "clientx";
  const auto other_case = folder / "a" / "Client";
  for (const auto& copy : {same, other_folder, longer_name, other_case}) {
    std::filesystem::copy_file("/bin/sleep", copy);
  }

  pid_t stale = start(same);
  pid_t stale_too = start(same);
  pid_t others[] = {start(other_folder), start(longer_name), start(other_case)};
  ASSERT_TRUE(runs(stale, same) && runs(stale_too, same));
  ASSERT_TRUE(runs(others[0], other_folder) && runs(others[1], longer_name) &&
              runs(others[2], other_case));

  EXPECT_EQ(terminate_stale_instances({}, no_lock), 0);
  EXPECT_EQ(terminate_stale_instances(same, no_lock), 2);

  for (pid_t pid : {stale, stale_too}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  for (pid_t pid : others) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "left alone";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::filesystem::remove_all(folder);
}

bool reaped_by_signal(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

// A running client is no stale copy: one that holds the instance lock, and one in another
// network namespace, whose lock this process cannot see.
TEST(StaleProcesses, ACopyThatHoldsTheLockOrLivesInAnotherNamespaceIsLeftAlone) {
  nubrel::testing::TempFolder folder;
  const auto copy = folder / "client";
  std::filesystem::copy_file("/bin/sleep", copy);
  const std::string name = "com.nubrel.app.stale-test." + std::to_string(getpid());

  platform::shell::testing::SocketHolder holding({.name = name, .program = copy});
  ASSERT_TRUE(holding.ready());
  platform::shell::testing::SocketHolder elsewhere({.own_network = true, .program = copy});
  if (!elsewhere.ready()) GTEST_SKIP() << "no network namespace can be made here";
  pid_t stale = start(copy);
  ASSERT_TRUE(runs(stale, copy) && runs(holding.pid(), copy) && runs(elsewhere.pid(), copy));

  auto instance = platform::shell::SingleInstance::claim(name);
  ASSERT_TRUE(instance.ok());
  ASSERT_FALSE((*instance)->first());
  EXPECT_EQ(terminate_stale_instances(copy, [&](int pid) { return (*instance)->held_by(pid); }), 1);
  EXPECT_TRUE(reaped_by_signal(stale));
  for (pid_t pid : {holding.pid(), elsewhere.pid()}) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << pid << " was ended";
  }
}

#endif

}  // namespace
}  // namespace nubrel::platform::process
