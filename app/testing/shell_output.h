// What a command line prints (the desktop tools, the packaging tools), for the GUI tests.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace nubrel::app::testing {

// The command's standard output without its final line ends; it may run for `limit` at most.
inline std::string shell_output(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(10)) {
  std::string text;
  if (FILE* pipe = popen(("timeout " + std::to_string(limit.count()) + " " + command).c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace nubrel::app::testing
