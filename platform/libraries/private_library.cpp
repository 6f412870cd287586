#include "platform/libraries/private_library.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "platform/process/own_process.h"

namespace nubrel::platform::libraries {
namespace {

struct Loads {
  std::mutex mutex;
  std::map<std::string, std::optional<DynamicLibrary>, std::less<>> libraries;
  std::vector<LibraryLoad> attempts;
};

Loads& loads() {
  static auto* all = new Loads();  // outlives every thread that may still load at exit
  return *all;
}

}  // namespace

std::filesystem::path program_prefix() {
  auto program = process::own_executable_path();
  return program.empty() ? program : program.parent_path().parent_path();
}

std::vector<std::filesystem::path> private_library_candidates(std::string_view name) {
  const auto file_name = library_file_name(name);
  std::vector<std::filesystem::path> candidates;
  if (auto prefix = program_prefix(); !prefix.empty()) candidates.push_back(prefix / "lib" / "nubrel" / file_name);
#ifdef NUBREL_BUILD_LIBRARY_DIR
  auto built = std::filesystem::path(NUBREL_BUILD_LIBRARY_DIR) / file_name;
  if (candidates.empty() || candidates.front() != built) candidates.push_back(std::move(built));
#endif
  return candidates;
}

const DynamicLibrary* open_private_library(std::string_view name, Need need) {
  auto& all = loads();
  std::lock_guard lock(all.mutex);
  // A library that did not load is not tried again: one diagnostic per library and process.
  if (auto found = all.libraries.find(name); found != all.libraries.end()) {
    return found->second ? &*found->second : nullptr;
  }
  for (const auto& candidate : private_library_candidates(name)) {
    auto library = DynamicLibrary::load(candidate);
    LibraryLoad attempt{library_file_name(name), candidate.string(), library.ok(), ""};
    if (!library.ok()) {
      attempt.error = library.error().text();
      std::error_code unknown;
      const bool absent = !std::filesystem::exists(candidate, unknown) && !unknown;
      if (need == Need::required || !absent) {
        std::fprintf(stderr, "nubrel: cannot load %s: %s\n", attempt.path.c_str(), attempt.error.c_str());
      }
    }
    all.attempts.push_back(std::move(attempt));
    if (library.ok()) {
      auto [kept, inserted] = all.libraries.emplace(std::string(name), std::move(*library));
      return &*kept->second;
    }
  }
  all.libraries.emplace(std::string(name), std::nullopt);
  return nullptr;
}

std::vector<LibraryLoad> private_library_loads() {
  auto& all = loads();
  std::lock_guard lock(all.mutex);
  return all.attempts;
}

}  // namespace nubrel::platform::libraries
