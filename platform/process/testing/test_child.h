// A child for tests that does one job: a shell script on POSIX, the test child program
// (test_child_windows.cpp, built beside the tests) on Windows, whose first argument names the job.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/child_process.h"
#ifndef _WIN32
#include "platform/process/testing/script.h"
#endif

namespace nubrel::platform::process::testing {

#ifdef _WIN32
inline std::filesystem::path test_child() { return std::filesystem::absolute(NUBREL_TEST_CHILD); }
#endif

// The script `body` written to `script`, or the test child given `job`; the caller's arguments
// follow.
inline Command child_doing([[maybe_unused]] const std::filesystem::path& script,
                           [[maybe_unused]] std::string_view body,
                           [[maybe_unused]] std::vector<std::string> job) {
#ifdef _WIN32
  return Command{test_child(), std::move(job)};
#else
  return Command{write_script(script, body), {}};
#endif
}

}  // namespace nubrel::platform::process::testing
