#include "platform/process/search_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/testing/temp_folder.h"
#include "platform/process/testing/script.h"

namespace nubrel::platform::process {
namespace {

using nubrel::testing::TempFolder;

class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) saved_ = path;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("PATH", saved_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(SearchPath, FindsTheFirstExecutableInAnAbsoluteFolder) {
  TempFolder folder;
  testing::write_script(folder / "first" / "tool", "exit 0");
  testing::write_script(folder / "second" / "tool", "exit 0");
  std::filesystem::create_directories(folder / "plain");
  nubrel::testing::write_file(folder / "plain" / "tool", "not executable");
  auto relative = std::filesystem::relative(folder / "first", std::filesystem::current_path());

  struct Case {
    std::string path;
    std::optional<std::filesystem::path> found;
  };
  const Case cases[] = {
      {(folder / "plain").string() + ":" + (folder / "first").string(), folder / "first" / "tool"},
      {(folder / "first").string() + ":" + (folder / "second").string(), folder / "first" / "tool"},
      {":" + relative.string() + ":.:" + (folder / "second").string(), folder / "second" / "tool"},
      {relative.string(), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ::setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(find_on_search_path("tool"), c.found) << c.path;
  }
  EXPECT_EQ(find_on_search_path("first/tool"), std::nullopt) << "only bare names are looked up";
}

TEST_F(SearchPath, UsesTheSystemDefaultWithoutPath) {
  ::unsetenv("PATH");
  auto shell = find_on_search_path("sh");
  ASSERT_TRUE(shell.has_value());
  EXPECT_TRUE(shell->is_absolute());
}

}  // namespace
}  // namespace nubrel::platform::process
