// The program's main function: hands a second start over to the running instance, ends stale
// copies, builds the context and the shell, and runs the event loop until the application exits.
#pragma once

namespace nubrel::app {

int run_app(int argc, char** argv);

}  // namespace nubrel::app
