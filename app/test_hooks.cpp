#include "app/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace nubrel::app::test_hooks {

void apply(platform::shell::ShellConfig& config) {
  const char* probe = std::getenv("NUBREL_TEST_PROBE");
  if (probe == nullptr || *probe == '\0') return;
  // One block of every file, so that each sees what the files before it declare and the page's
  // own globals stay as they are.
  std::ostringstream script;
  script << "{\n";
  std::istringstream files(probe);
  for (std::string path; std::getline(files, path, ':');) {
    std::ifstream file(path);
    script << file.rdbuf() << '\n';
  }
  script << "}\n";
  config.document_end_scripts.push_back(script.str());
  config.console_to_stdout = true;
  config.window_state_command = true;
  config.on_builtin_command = [](std::string_view window, std::string_view name) {
    if (name.starts_with("plugin:window|")) trace("builtin " + std::string(window) + " " + std::string(name));
  };
  config.admit = [admit = std::move(config.admit)](std::string_view name, std::string_view window,
                                                   bool local) {
    return (local && name == "plugin:test|window_state") || admit(name, window, local);
  };
}

std::string instance_scope() {
  const char* scope = std::getenv("NUBREL_TEST_INSTANCE_SCOPE");
  if (scope == nullptr || *scope == '\0') return {};
  // Hashed: the name must stay short, whatever the scope's length.
  return "." + std::to_string(std::hash<std::string_view>{}(scope));
}

void trace(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace nubrel::app::test_hooks
