// The Linux form's fallback when another user holds the abstract name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>

#include "base/testing/temp_folder.h"
#include "platform/shell/single_instance.h"
#include "platform/shell/testing/instance_name.h"
#include "platform/shell/testing/socket_holder.h"

namespace nubrel::platform::shell {
namespace {

constexpr uid_t kNobody = 65534;

// XDG_RUNTIME_DIR for one test, given back afterwards.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(std::optional<std::filesystem::path> folder) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (folder) {
      ::setenv("XDG_RUNTIME_DIR", folder->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  ~RuntimeFolder() {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(SingleInstance, ANameAnotherUserHoldsMovesToTheUsersRuntimeFolder) {
  if (getuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
  testing::SocketHolder squatter({.name = testing::test_instance_name(), .user = kNobody});
  ASSERT_TRUE(squatter.ready());
  nubrel::testing::TempFolder runtime;
  // As the session manager makes it: this user's alone.
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  RuntimeFolder scope(runtime.path());

  auto holder = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(holder.ok()) << holder.error().text();
  ASSERT_TRUE((*holder)->first()) << "another user's name kept the client from starting";
  EXPECT_TRUE(std::filesystem::is_socket(runtime / testing::test_instance_name()));
  EXPECT_TRUE((*holder)->held_by(getpid()));
  EXPECT_TRUE((*holder)->held_by(squatter.pid())) << "the abstract name is held too, if not by us";
  std::promise<SecondStart> delivered;
  (*holder)->listen([&](SecondStart start) { delivered.set_value(std::move(start)); });

  auto second = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE((*second)->first());
  const std::vector<std::string> args{"/opt/nubrel", "nubrel://auth/complete"};
  ASSERT_TRUE((*second)->hand_over(args, "/home/someone").ok());
  EXPECT_EQ(delivered.get_future().get().args, args);

  holder->reset();
  auto next = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE((*next)->first()) << "the lock went with its holder";
}

// The runtime folder is the fallback only when no one else could have put a socket there.
TEST(SingleInstance, WithoutAPrivateRuntimeFolderAnotherUsersNameIsNoInstance) {
  if (getuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
  testing::SocketHolder squatter({.name = testing::test_instance_name(), .user = kNobody});
  ASSERT_TRUE(squatter.ready());
  nubrel::testing::TempFolder open_folder;
  std::filesystem::permissions(open_folder.path(), std::filesystem::perms::all);
  nubrel::testing::TempFolder foreign_folder;
  ASSERT_EQ(::chown(foreign_folder.path().c_str(), kNobody, kNobody), 0);
  for (const auto& folder : {std::optional<std::filesystem::path>(), std::optional(open_folder.path()),
                             std::optional(foreign_folder.path()), std::optional<std::filesystem::path>("relative")}) {
    SCOPED_TRACE(folder ? folder->string() : "unset");
    RuntimeFolder scope(folder);
    auto claimed = SingleInstance::claim(testing::test_instance_name());
    ASSERT_FALSE(claimed.ok());
    EXPECT_EQ(claimed.error(), "instance_lock_unavailable");
  }
}

}  // namespace
}  // namespace nubrel::platform::shell
