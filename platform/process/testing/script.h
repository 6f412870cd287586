// Small programs for tests: a shell script written to a path and made executable.
#pragma once

#include <sys/stat.h>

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
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace nubrel::platform::process::testing
