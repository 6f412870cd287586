#include "platform/files/app_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/testing/environment.h"

namespace nubrel::platform::files {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

 private:
  void set(const char* value) {
    value ? nubrel::testing::set_environment(name_, value)
          : nubrel::testing::unset_environment(name_);
  }

  const char* name_;
  std::optional<std::string> old_;
};

#ifdef _WIN32
// The variable the system sets to its known folder, else that folder itself; the variables that
// steer it on Linux mean nothing here.
TEST(AppFolder, ResolvesFromTheEnvironmentElseTheKnownFolder) {
  const char* local = std::getenv("LOCALAPPDATA");
  ASSERT_NE(local, nullptr);
  const std::filesystem::path known = std::filesystem::path(local) / "com.nubrel.app";
  struct Case {
    const char* local_app_data;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"C:\\data", "C:\\data\\com.nubrel.app"},
      {nullptr, known},
      {"relative\\data", known},
  };
  ScopedEnv data_home("XDG_DATA_HOME", "C:\\elsewhere");
  ScopedEnv home("HOME", "C:\\home");
  for (const auto& c : cases) {
    ScopedEnv local_app_data("LOCALAPPDATA", c.local_app_data);
    auto folder = resolve_app_data_dir();
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(*folder, c.expected) << (c.local_app_data ? c.local_app_data : "(unset)");
  }
}
#else
TEST(AppFolder, ResolvesFromEnvironment) {
  struct Case {
    const char* data_home;
    const char* home;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/tmp/data", "/home/u", "/tmp/data/com.nubrel.app"},
      {nullptr, "/home/u", "/home/u/.local/share/com.nubrel.app"},
      {"", "/home/u", "/home/u/.local/share/com.nubrel.app"},
      {"relative/data", "/home/u", "/home/u/.local/share/com.nubrel.app"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    ScopedEnv home("HOME", c.home);
    auto folder = resolve_app_data_dir();
    if (c.expected) {
      ASSERT_TRUE(folder.ok());
      EXPECT_EQ(folder->string(), *c.expected);
    } else {
      ASSERT_FALSE(folder.ok());
      EXPECT_EQ(folder.error(), "config_unavailable");
    }
  }
}
#endif

TEST(AppFolder, LegacyFolderIsASibling) {
  struct Case {
    const char* app_folder;
    const char* legacy;
  };
  const Case cases[] = {
      {"/tmp/data/com.nubrel.app", "/tmp/data/fr.torvane.nubrel"},
#ifdef _WIN32
      {"C:\\Users\\u\\AppData\\Local\\com.nubrel.app",
       "C:\\Users\\u\\AppData\\Local\\fr.torvane.nubrel"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(legacy_app_data_dir(c.app_folder), std::filesystem::path(c.legacy)) << c.app_folder;
  }
  EXPECT_TRUE(legacy_app_data_dir("com.nubrel.app").empty());
}

}  // namespace
}  // namespace nubrel::platform::files
