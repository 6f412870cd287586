#include "base/app_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace nubrel {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

TEST(AppFolder, LegacyFolderIsASibling) {
  EXPECT_EQ(legacy_app_data_dir("/tmp/data/com.nubrel.app").string(), "/tmp/data/fr.torvane.nubrel");
  EXPECT_TRUE(legacy_app_data_dir("com.nubrel.app").empty());
}

}  // namespace
}  // namespace nubrel
