// Starts an installed copy of the program as a machine without the checkout would: empty folders
// are mounted over the build tree's shipped libraries, the Python environment and the denoiser
// builds, in a mount namespace of the program's own.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace nubrel::app::testing {

// The command line (for Program) that runs `program` with `args` so.
inline std::vector<std::string> outside_build_tree(const std::string& program, std::vector<std::string> args = {}) {
  const std::string hide = "for folder in " NUBREL_BUILD_LIBRARIES " " NUBREL_SOURCE_DIR "/.venv " NUBREL_SOURCE_DIR
                           "/.cache/denoisers; do [ -d \"$folder\" ] && mount -t tmpfs tmpfs \"$folder\"; done; "
                           "exec \"$0\" \"$@\"";
  std::vector<std::string> command{"/usr/bin/unshare", "--mount", "sh", "-ec", hide, program};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// Whether this process may make such a namespace (root, or a container that allows it).
inline bool can_hide_build_tree() {
  return std::system("/usr/bin/unshare --mount sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") == 0;
}

}  // namespace nubrel::app::testing
