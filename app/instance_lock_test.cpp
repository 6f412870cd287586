#include "app/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace nubrel::app {
namespace {

// Another program that tries the same lock: 0 when it got it, 1 when it is held.
int other_program_locks(const std::filesystem::path& path) {
  std::string command = "flock -n -E 1 " + path.string() + " true";
  return WEXITSTATUS(std::system(command.c_str()));
}

TEST(InstanceLock, OnlyTheFirstHolderIsFirstAndChildrenDoNotInherit) {
  auto folder =
      std::filesystem::temp_directory_path() / ("nubrel-lock-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto path = folder / "instance.lock";

  EXPECT_EQ(other_program_locks(path), 0);
  auto first = acquire_instance_lock(path);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(*first);
  EXPECT_EQ(other_program_locks(path), 1);
  // Programs started from here never inherit the descriptor.
  std::string command = "ls -l /proc/self/fd | grep -q " + path.string();
  EXPECT_NE(std::system(command.c_str()), 0);
  std::filesystem::remove_all(folder);
}

TEST(InstanceLock, PathIsInTheRuntimeFolder) {
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(instance_lock_path()->string(), "/run/user/4242/com.nubrel.app.instance-v2.lock");
  unsetenv("XDG_RUNTIME_DIR");
  auto fallback = instance_lock_path();
  ASSERT_TRUE(fallback.ok());
  EXPECT_EQ(fallback->parent_path().string(), "/tmp/nubrel-" + std::to_string(getuid()));
}

}  // namespace
}  // namespace nubrel::app
