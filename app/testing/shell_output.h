// What a command line of the desktop tools (xdotool, xwininfo) prints, for the GUI tests.
#pragma once

#include <cstdio>
#include <string>

namespace nubrel::app::testing {

// The command's standard output without its final line ends; it may run for 10 s at most.
inline std::string shell_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(("timeout 10 " + command).c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace nubrel::app::testing
