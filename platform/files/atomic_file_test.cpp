#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/testing/temp_folder.h"
#include "platform/files/testing/file_link.h"

namespace nubrel::platform::files {
namespace {

using files::testing::is_file_link;
using files::testing::kNoFileLinks;
using files::testing::make_file_link;
using files::testing::system_makes_file_links;
using nubrel::testing::read_file;
using nubrel::testing::TempFolder;
using nubrel::testing::write_file;

class AtomicFile : public ::testing::Test {
 protected:
  void TearDown() override { inject_file_fault_for_testing(std::nullopt); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  TempFolder folder_;
};

#ifdef _WIN32
std::string own_process() { return std::to_string(GetCurrentProcessId()); }

// A child of the system's command interpreter, started suspended: it runs until the test ends it.
class ChildProcess {
 public:
  ChildProcess() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process_)) {
      ADD_FAILURE() << "no child process: " << GetLastError();
    }
  }
  ~ChildProcess() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  std::string id() const { return std::to_string(process_.dwProcessId); }

 private:
  PROCESS_INFORMATION process_{};
};

// The id of a process that has ended.
std::string dead_process() {
  ChildProcess child;
  return child.id();
}

// A process that runs while this lives.
using LivingProcess = ChildProcess;
#else
std::string own_process() { return std::to_string(::getpid()); }

// The id of a process that has ended.
std::string dead_process() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
}

// A process that runs while this lives: the one that started the test.
struct LivingProcess {
  std::string id() const { return std::to_string(::getppid()); }
};
#endif

TEST_F(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  write_file(folder_ / "data.json", "old");
  ASSERT_TRUE(write_file_atomically(folder_ / "data.json", "new").ok());
  EXPECT_EQ(read_file(folder_ / "data.json"), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"data.json"});
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "data.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

TEST_F(AtomicFile, AnInterruptedWriteLeavesTheOldFileIntact) {
  struct Case {
    FileStep step;
    const char* expected_content;
  };
  // Once the rename has happened the new content is in place even if the folder flush fails.
  const Case cases[] = {
      {FileStep::create, "old"}, {FileStep::write, "old"},        {FileStep::flush, "old"},
      {FileStep::rename, "old"}, {FileStep::flush_folder, "new"},
  };
  for (const auto& c : cases) {
    write_file(folder_ / "data.json", "old");
    inject_file_fault_for_testing(c.step);
    Status status = write_file_atomically(folder_ / "data.json", "new");
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(status.ok()) << static_cast<int>(c.step);
    EXPECT_EQ(status.error(), "config_unavailable");
    EXPECT_EQ(read_file(folder_ / "data.json"), c.expected_content) << static_cast<int>(c.step);
    EXPECT_EQ(names(), std::vector<std::string>{"data.json"}) << static_cast<int>(c.step);
  }
}

TEST_F(AtomicFile, AWritersFailureIsPassedOnAndEachAccessGetsItsMode) {
  write_file(folder_ / "data.json", "old");
  const auto refusing = [](const FileHandle& file) -> Status {
    (void)file.write_all("half");
    return error("radio_import_failed");
  };
  EXPECT_EQ(write_file_atomically(folder_ / "data.json", refusing, FileAccess::owner).error(),
            "radio_import_failed");
  EXPECT_EQ(read_file(folder_ / "data.json"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"data.json"});

#ifdef _WIN32
  // Windows has no access bits: each access writes the same file, which the folder's access
  // list covers.
  for (auto access : {FileAccess::owner, FileAccess::everyone_reads, FileAccess::owner_runs}) {
    const auto content = "new " + std::to_string(static_cast<int>(access));
    ASSERT_TRUE(write_file_atomically(folder_ / "data.json", content, access).ok());
    EXPECT_EQ(read_file(folder_ / "data.json"), content);
  }
#else
  struct Case {
    FileAccess access;
    unsigned mode;
  };
  // Under a strict umask a program still runs for its owner.
  const mode_t earlier = ::umask(077);
  for (const auto& c : {Case{FileAccess::owner, 0600}, Case{FileAccess::everyone_reads, 0600},
                        Case{FileAccess::owner_runs, 0700}}) {
    ASSERT_TRUE(write_file_atomically(folder_ / "data.json", "new", c.access).ok());
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "data.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.mode) << static_cast<int>(c.access);
  }
  ::umask(earlier);
#endif
}

TEST_F(AtomicFile, FailsWhenTheFolderIsMissing) {
  auto missing = folder_ / "missing";
  EXPECT_EQ(write_flushed_file(missing / "x.tmp", "x").error(), "config_unavailable");
  EXPECT_EQ(replace_file_atomically(missing / "x.tmp", missing / "x").error(),
            "config_unavailable");
  EXPECT_EQ(write_file_atomically(missing / "x", "x").error(), "config_unavailable");
}

TEST_F(AtomicFile, TemporaryNamesAreFreshEachTimeAndCarryTheWriter) {
  auto first = temporary_path_for(folder_ / "preferences.json");
  auto second = temporary_path_for(folder_ / "preferences.json");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), folder_.path());
  auto name = first.filename().string();
  EXPECT_TRUE(name.starts_with("preferences." + own_process() + ".")) << name;
  EXPECT_TRUE(name.ends_with(".tmp")) << name;
}

TEST_F(AtomicFile, NothingAlreadyAtATemporaryNameIsWrittenThrough) {
  write_file(folder_ / "victim", "precious");
  write_file(folder_ / "leftover.tmp", "a leftover");
  std::vector<std::string> taken = {"leftover.tmp"};
  const bool links = system_makes_file_links();
  if (links) {
    ASSERT_TRUE(make_file_link(folder_ / "victim", folder_ / "planted.tmp"));
    ASSERT_TRUE(make_file_link(folder_ / "absent", folder_ / "dangling.tmp"));
    taken.insert(taken.end(), {"planted.tmp", "dangling.tmp"});
  }
  for (const auto& name : taken) {
    EXPECT_EQ(write_flushed_file(folder_ / name, "new").error(), "config_unavailable") << name;
  }
  EXPECT_EQ(read_file(folder_ / "victim"), "precious");
  EXPECT_EQ(read_file(folder_ / "leftover.tmp"), "a leftover");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
  if (!links) GTEST_SKIP() << kNoFileLinks;
}

TEST_F(AtomicFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  if (!system_makes_file_links()) GTEST_SKIP() << kNoFileLinks;
  write_file(folder_ / "victim", "precious");
  ASSERT_TRUE(make_file_link(folder_ / "victim", folder_ / "data.json"));
  ASSERT_TRUE(write_file_atomically(folder_ / "data.json", "new").ok());
  EXPECT_FALSE(is_file_link(folder_ / "data.json"));
  EXPECT_EQ(read_file(folder_ / "data.json"), "new");
  EXPECT_EQ(read_file(folder_ / "victim"), "precious");
}

TEST_F(AtomicFile, OnlyTheTemporaryFilesOfEndedProcessesAreRemoved) {
  auto dead = dead_process();
  LivingProcess living;
  auto alive = living.id();
  auto mine = temporary_path_for(folder_ / "library.json").filename().string();
  std::filesystem::create_directories(folder_ / "radio");
  const std::vector<std::string> removed = {
      "preferences." + dead + ".7.tmp",
      "preferences.backup." + dead + ".7.tmp",
      "window." + dead + ".tmp",
      "radio/library." + dead + ".0b4f1c1e-6a87-4a39-9d5e-6c8d1f0e2a3b.tmp",
  };
  const std::vector<std::string> kept = {
      "preferences." + alive + ".7.tmp",
      "radio/" + mine,
      "preferences.json",
      "notes." + dead + ".txt",
      "import.0b4f1c1e-6a87-4a39-9d5e-6c8d1f0e2a3b.tmp",
  };
  for (const auto& name : removed) write_file(folder_ / name, "x");
  for (const auto& name : kept) write_file(folder_ / name, "x");
  write_file(folder_ / "victim", "precious");
  const auto planted = folder_ / ("planted." + dead + ".1.tmp");
  const bool links = system_makes_file_links();
  if (links) {
    ASSERT_TRUE(make_file_link(folder_ / "victim", planted));
  }

  remove_dead_temporaries(folder_.path());

  for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
  EXPECT_FALSE(is_file_link(planted));
  EXPECT_EQ(read_file(folder_ / "victim"), "precious");
  if (!links) GTEST_SKIP() << kNoFileLinks;
}

}  // namespace
}  // namespace nubrel::platform::files
