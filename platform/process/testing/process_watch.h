// Watching processes that tests do not own, such as what a child starts in turn: whether they
// still run, with generous deadlines for a loaded machine.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace nubrel::platform::process::testing {

inline constexpr auto kProcessWatchLimit = std::chrono::seconds(30);

// True once the process runs no more: gone, or a zombie its new parent has not reaped yet.
inline bool has_ended(int pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto state = line.rfind(") ");
  return state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z';
#endif
}

// Ends a process a test left behind, if it still runs.
inline void kill_process(int pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return;
  TerminateProcess(process, 1);
  CloseHandle(process);
#else
  ::kill(pid, SIGKILL);
#endif
}

inline bool ends_within(int pid, std::chrono::steady_clock::duration limit = kProcessWatchLimit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; !has_ended(pid);) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Whether a file that another process writes appears within `limit`.
inline bool appears_within(const std::filesystem::path& path,
                           std::chrono::steady_clock::duration limit = kProcessWatchLimit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; !std::filesystem::exists(path);) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The process id a script wrote to `path` followed by a line feed, once it is there.
inline std::optional<int> pid_written_to(const std::filesystem::path& path,
                                         std::chrono::steady_clock::duration limit = kProcessWatchLimit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
    std::ifstream in(path);
    std::string text;
    if (std::getline(in, text) && !in.eof()) return std::stoi(text);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace nubrel::platform::process::testing
