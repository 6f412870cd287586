#include <cstdio>
#include <cstdlib>

#include "app/run_app.h"

// Tasks and input threads still run when the loop returns; ending here, without static
// destructors, keeps them from racing objects being torn down.
int main(int argc, char** argv) {
  int status = nubrel::app::run_app(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
