// Starting the program anew in place of this process, as after an update.
#pragma once

#include <filesystem>

namespace nubrel::platform::install {

// Replaces this process with `executable`, given the arguments this process was started with and
// no descriptor but the three standard ones; ends the process with a failure when that cannot be
// done.
[[noreturn]] void restart_program(const std::filesystem::path& executable);

}  // namespace nubrel::platform::install
