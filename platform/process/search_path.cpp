#include "platform/process/search_path.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace nubrel::platform::process {

namespace {

std::string search_path_text() {
  if (const char* path = std::getenv("PATH")) return path;
  std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
  if (fallback.empty()) return "/bin:/usr/bin";
  ::confstr(_CS_PATH, fallback.data(), fallback.size());
  fallback.pop_back();
  return fallback;
}

}  // namespace

std::optional<std::filesystem::path> find_on_search_path(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string path = search_path_text();
  for (std::size_t begin = 0; begin <= path.size();) {
    std::size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    std::filesystem::path folder(path.substr(begin, end - begin));
    begin = end + 1;
    if (!folder.is_absolute()) continue;
    auto candidate = folder / name;
    std::error_code failed;
    if (std::filesystem::is_regular_file(candidate, failed) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace nubrel::platform::process
