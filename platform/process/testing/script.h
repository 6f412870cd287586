// Small programs for tests: a shell script written to a path and made executable. Windows runs no
// such script; tests there start the test child (test_child.h).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace nubrel::platform::process::testing {

inline std::filesystem::path write_script(const std::filesystem::path& path,
                                          std::string_view body) {
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "#!/bin/sh\n" << body << '\n';
  }
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0755));
  return path;
}

// A stand-in that copies the file its last argument names to `copy`, which appears whole or not
// at all, as an installer handed a package would take it.
inline std::filesystem::path write_copying_script(const std::filesystem::path& path, const std::filesystem::path& copy) {
  const std::string partial = copy.string() + ".partial";
  return write_script(path, "for last; do :; done; /usr/bin/cp \"$last\" '" + partial + "' && /usr/bin/mv '" + partial +
                                "' '" + copy.string() + "'");
}

}  // namespace nubrel::platform::process::testing
