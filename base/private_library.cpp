#include "base/private_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace nubrel {
namespace {

struct Loads {
  std::mutex mutex;
  std::map<std::string, void*, std::less<>> handles;
  std::vector<LibraryLoad> attempts;
};

Loads& loads() {
  static auto* all = new Loads();  // outlives every thread that may still load at exit
  return *all;
}

}  // namespace

std::filesystem::path program_prefix() {
  std::error_code failed;
  auto program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::filesystem::path() : program.parent_path().parent_path();
}

std::vector<std::filesystem::path> private_library_candidates(std::string_view file_name) {
  std::vector<std::filesystem::path> candidates;
  if (auto prefix = program_prefix(); !prefix.empty()) candidates.push_back(prefix / "lib" / "nubrel" / file_name);
#ifdef NUBREL_BUILD_LIBRARY_DIR
  auto built = std::filesystem::path(NUBREL_BUILD_LIBRARY_DIR) / file_name;
  if (candidates.empty() || candidates.front() != built) candidates.push_back(std::move(built));
#endif
  return candidates;
}

void* open_private_library(std::string_view file_name) {
  auto& all = loads();
  std::lock_guard lock(all.mutex);
  // A library that did not load is not tried again: one diagnostic per library and process.
  if (auto found = all.handles.find(file_name); found != all.handles.end()) return found->second;
  for (const auto& candidate : private_library_candidates(file_name)) {
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    LibraryLoad attempt{std::string(file_name), candidate.string(), handle != nullptr, ""};
    if (!handle) {
      const char* reason = dlerror();
      attempt.error = reason ? reason : "cannot be loaded";
      std::fprintf(stderr, "nubrel: cannot load %s: %s\n", attempt.path.c_str(), attempt.error.c_str());
    }
    all.attempts.push_back(std::move(attempt));
    if (handle) {
      all.handles.emplace(std::string(file_name), handle);
      return handle;
    }
  }
  all.handles.emplace(std::string(file_name), nullptr);
  return nullptr;
}

std::vector<LibraryLoad> private_library_loads() {
  auto& all = loads();
  std::lock_guard lock(all.mutex);
  return all.attempts;
}

}  // namespace nubrel
