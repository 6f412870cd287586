#include <cstdio>
#include <cstdlib>

#include "app/run_app.h"

// Our own threads are joined by now, but the LiveKit library's are not: it has no way to stop
// them and may call back until the very end, so static destructors would race its callbacks.
// Ending here runs none.
int main(int argc, char** argv) {
  int status = nubrel::app::run_app(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
