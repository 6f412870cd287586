// Where the running program is installed, which decides how an update reaches it: the Debian
// package's tree under /usr, a tree in a prefix this user may write (`cmake --install --prefix
// ~/.local`), or a build tree, which is updated by building it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nubrel::platform::install {

enum class InstallKind { debian_package, user_prefix, build_tree, unmanaged };

struct InstallLocation {
  InstallKind kind = InstallKind::unmanaged;
  std::filesystem::path prefix;      // holds bin/nubrel, lib/nubrel/ and share/
  std::filesystem::path executable;  // the path that starts the program
  friend bool operator==(const InstallLocation&, const InstallLocation&) = default;
};

// A build tree has CMakeCache.txt in a folder above the program; /usr/bin/nubrel is the Debian
// package's (Windows has no such package); another bin/nubrel beside lib/nubrel/ (or an update
// of it being swapped in) in folders this user may write is a user prefix; anything else is
// unmanaged.
InstallLocation locate_install(const std::filesystem::path& executable);

// The location of this process's program, as the system tells it (platform/process/own_process.h):
// resolve it before an update renames another file over that path. Unmanaged when it cannot be
// read.
InstallLocation running_install();

// "the Debian package", "a user prefix", ... for messages.
std::string_view install_kind_text(InstallKind kind);

// The processor as update endpoints name it ("x86_64", "aarch64" ...).
std::string processor_architecture();

}  // namespace nubrel::platform::install
