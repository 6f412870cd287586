#include "platform/files/regular_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <vector>

#include "base/testing/temp_folder.h"
#include "platform/files/testing/file_link.h"
#include "platform/files/testing/spoiled_file.h"

namespace nubrel::platform::files {
namespace {

using files::testing::make_file_link;
using files::testing::system_makes_file_links;
using nubrel::testing::TempFolder;

TEST(RegularFile, ReadsARegularFileOrALinkToOneWithinTheLimit) {
  TempFolder folder;
  nubrel::testing::write_file(folder / "data.json", "12345");
  EXPECT_EQ(read_regular_file(folder / "data.json", 5), "12345");
  EXPECT_EQ(read_regular_file(folder / "data.json", 4), std::nullopt);
  EXPECT_EQ(read_regular_file(folder / "missing.json", 5), std::nullopt);
  if (!system_makes_file_links()) GTEST_SKIP() << files::testing::kNoFileLinks;
  ASSERT_TRUE(make_file_link(folder / "data.json", folder / "link.json"));
  EXPECT_EQ(read_regular_file(folder / "link.json", 5), "12345");
}

TEST(RegularFile, NothingElseIsReadAndNothingBlocks) {
  TempFolder folder;
  for (const auto& spoiled : files::testing::spoiled_files()) {
    files::testing::spoil_file(folder / "data.json", spoiled.spoil, 1024);
    EXPECT_EQ(read_regular_file(folder / "data.json", 1024), std::nullopt) << spoiled.name;
  }
}

#ifdef _WIN32
// The server end of a named pipe with one instance, waiting for a client.
class PipeServer {
 public:
  explicit PipeServer(const std::wstring& name)
      : path_(name),
        server_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr)) {}
  ~PipeServer() {
    if (client_ != INVALID_HANDLE_VALUE) CloseHandle(client_);
    if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
  }
  bool listening() const { return server_ != INVALID_HANDLE_VALUE; }
  // Takes the one instance, so that the next client finds none free.
  bool take_instance() {
    client_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          0, nullptr);
    return client_ != INVALID_HANDLE_VALUE;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  HANDLE server_;
  HANDLE client_ = INVALID_HANDLE_VALUE;
};
#endif

// Devices and pipes by the names the system gives them, which are no files either.
TEST(RegularFile, NoDeviceOrPipeIsReadByItsOwnName) {
  struct Case {
    std::filesystem::path path;
    const char* name;
  };
  std::vector<Case> cases;
#ifdef _WIN32
  const auto pipe_name =
      L"\\\\.\\pipe\\nubrel-regular-file-" + std::to_wstring(GetCurrentProcessId());
  PipeServer free_pipe(pipe_name + L"-free");
  PipeServer busy_pipe(pipe_name + L"-busy");
  ASSERT_TRUE(free_pipe.listening() && busy_pipe.listening());
  ASSERT_TRUE(busy_pipe.take_instance());
  cases = {
      {"NUL", "the null device"},
      {free_pipe.path(), "a named pipe that takes a client"},
      {busy_pipe.path(), "a named pipe with no instance free"},
  };
#else
  cases = {
      {"/dev/zero", "a device that never ends"},
      {"/dev/null", "the null device"},
  };
#endif
  for (const auto& c : cases) {
    EXPECT_EQ(read_regular_file(c.path, 1024), std::nullopt) << c.name;
    EXPECT_FALSE(open_regular_file(c.path).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace nubrel::platform::files
