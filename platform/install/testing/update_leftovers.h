// What an update left in a prefix's lib/ besides the tree's own lib/nubrel/: nothing, once a swap
// is over.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nubrel::platform::install::testing {

inline std::vector<std::string> update_leftovers(const std::filesystem::path& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(prefix / "lib")) {
    if (entry.path().filename() != "nubrel") names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace nubrel::platform::install::testing
