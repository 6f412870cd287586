#include "platform/process/search_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/testing/environment.h"
#include "base/testing/temp_folder.h"
#ifndef _WIN32
#include "platform/process/testing/script.h"
#endif

namespace nubrel::platform::process {
namespace {

using nubrel::testing::TempFolder;

#ifdef _WIN32
constexpr char kSeparator[] = ";";
constexpr char kShell[] = "cmd";
#else
constexpr char kSeparator[] = ":";
constexpr char kShell[] = "sh";
#endif

// Sets or, with none, unsets an environment variable of this process.
void set_variable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    nubrel::testing::set_environment(name, *value);
  } else {
    nubrel::testing::unset_environment(name);
  }
}

class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) saved_ = path;
  }
  void TearDown() override { set_variable("PATH", saved_); }
  std::optional<std::string> saved_;
};

// A program in `folder`: an executable script on POSIX, a batch file on Windows (found by its
// extension, as PATHEXT names it).
std::filesystem::path write_program(const std::filesystem::path& folder) {
#ifdef _WIN32
  std::filesystem::create_directories(folder);
  nubrel::testing::write_file(folder / "tool.cmd", "@exit 0\r\n");
  return folder / "tool.cmd";
#else
  return testing::write_script(folder / "tool", "exit 0");
#endif
}

TEST_F(SearchPath, FindsTheFirstExecutableInAnAbsoluteFolder) {
  TempFolder folder;
  const auto first = write_program(folder / "first");
  const auto second = write_program(folder / "second");
  std::filesystem::create_directories(folder / "plain");
  nubrel::testing::write_file(folder / "plain" / "tool", "not executable");
  auto relative = std::filesystem::relative(folder / "first", std::filesystem::current_path());

  struct Case {
    std::string path;
    std::optional<std::filesystem::path> found;
  };
  const std::string separator = kSeparator;
  const Case cases[] = {
      {(folder / "plain").string() + separator + (folder / "first").string(), first},
      {(folder / "first").string() + separator + (folder / "second").string(), first},
      {separator + relative.string() + separator + "." + separator + (folder / "second").string(),
       second},
      {relative.string(), std::nullopt},
      {"", std::nullopt},
#ifdef _WIN32
      // An entry may be quoted, as one holding the separator must be.
      {"\"" + (folder / "second").string() + "\"", second},
#endif
  };
  for (const auto& c : cases) {
    set_variable("PATH", c.path);
    EXPECT_EQ(find_on_search_path("tool"), c.found) << c.path;
  }
  EXPECT_EQ(find_on_search_path("first/tool"), std::nullopt) << "only bare names are looked up";
#ifdef _WIN32
  EXPECT_EQ(find_on_search_path("first\\tool"), std::nullopt) << "only bare names are looked up";
  set_variable("PATH", (folder / "first").string());
  EXPECT_EQ(find_on_search_path("tool.cmd"), first)
      << "a name with a program's extension is taken as it is";
  EXPECT_EQ(find_on_search_path("tool.exe"), std::nullopt);
  const char* extensions = std::getenv("PATHEXT");
  const auto saved_extensions = extensions ? std::optional<std::string>(extensions) : std::nullopt;
  set_variable("PATHEXT", ".EXE");
  EXPECT_EQ(find_on_search_path("tool"), std::nullopt)
      << "only the extensions PATHEXT names make programs";
  set_variable("PATHEXT", saved_extensions);
#endif
}

TEST_F(SearchPath, UsesTheSystemDefaultWithoutPath) {
  set_variable("PATH", std::nullopt);
  auto shell = find_on_search_path(kShell);
  ASSERT_TRUE(shell.has_value());
  EXPECT_TRUE(shell->is_absolute());
}

}  // namespace
}  // namespace nubrel::platform::process
