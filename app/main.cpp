#include <cstdio>
#include <cstdlib>

#include "app/run_app.h"
#include "platform/install/program_restart.h"

// Our own threads are joined by now, but the LiveKit library's are not: it has no way to stop
// them and may call back until the very end, so static destructors would race its callbacks.
// Ending here runs none, and so does an update's restart, which replaces the process once the run
// has closed its windows.
int main(int argc, char** argv) {
  auto ended = nubrel::app::run_app(argc, argv);
  if (ended.restart) nubrel::platform::install::restart_program(*ended.restart);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(ended.status);
}
