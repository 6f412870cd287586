// A release build has no test hooks: it never reads the variables through which tests steer a
// debug build (the service address, the page probe). Both builds start under Xvfb with a library
// preloaded that records every variable read; the debug build, which reads them, shows that the
// record sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/testing/program.h"
#include "base/testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::Program;
namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& log) {
  std::set<std::string> names;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) names.insert(line);
  return names;
}

// The variables a start of `program` read, once its set-up has run: it has placed the main window
// and written "window.json". A release build keeps the one instance per user: when another one runs
// (another checkout's test), this start hands over and ends, and is tried again.
std::optional<std::set<std::string>> variables_read(const std::string& program, const fs::path& folder) {
  const std::string build = fs::path(program).parent_path().parent_path().filename().string();
  const fs::path log = folder / (build + ".log");
  const fs::path data = folder / build;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < deadline) {
    fs::remove(log);
    Program run(program, {},
                {{"LD_PRELOAD", NUBREL_GETENV_RECORDER},
                 {"NUBREL_GETENV_LOG", log.string()},
                 {"XDG_DATA_HOME", data.string()},
                 {"NUBREL_API_URL", "https://127.0.0.1:1"},
                 {"NUBREL_TEST_PROBE", NUBREL_PROBE_SCRIPT},
                 {"NUBREL_TEST_INSTANCE_SCOPE", folder.string()}});
    while (run.running() && std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(data / "com.nubrel.app" / "window.json")) return names_in(log);
      std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
  }
  return std::nullopt;
}

TEST(ReleaseHooksGuiTest, OnlyTheDebugBuildReadsTheTestVariables) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (scripts/test-env)";
  if (!fs::exists(NUBREL_RELEASE_PROGRAM)) GTEST_SKIP() << "needs the release build (scripts/test makes it)";
  nubrel::testing::TempFolder folder;
  const struct {
    const char* program;
    bool reads;
  } builds[] = {{NUBREL_PROGRAM, true}, {NUBREL_RELEASE_PROGRAM, false}};
  for (const auto& build : builds) {
    SCOPED_TRACE(build.program);
    const auto read = variables_read(build.program, folder.path());
    ASSERT_TRUE(read) << "the program never wrote window.json";
    EXPECT_EQ(read->contains("NUBREL_API_URL"), build.reads);
    EXPECT_EQ(read->contains("NUBREL_TEST_PROBE"), build.reads);
  }
}

}  // namespace
