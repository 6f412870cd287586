// The program's main function: hands a second start over to the running instance, ends stale
// copies, builds the context and the shell, and runs the event loop until the application exits.
#pragma once

#include <filesystem>
#include <optional>

namespace nubrel::app {

struct AppExit {
  int status = 0;
  // The program an update installed, to run in place of this process now that all is closed.
  std::optional<std::filesystem::path> restart;
};

AppExit run_app(int argc, char** argv);

}  // namespace nubrel::app
