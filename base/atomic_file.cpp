#include "base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "base/file_descriptor.h"

namespace nubrel {

namespace {

constexpr int kNoFault = -1;
std::atomic<int> injected_fault{kNoFault};

bool fault_at(FileStep step) {
  return injected_fault.load(std::memory_order_relaxed) == static_cast<int>(step);
}

ErrorCode unavailable() { return error(errc::config_unavailable); }

}  // namespace

Status write_flushed_file(const std::filesystem::path& path, std::string_view bytes) {
  if (fault_at(FileStep::create)) return unavailable();
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!file.valid()) return unavailable();
  if (fault_at(FileStep::write) || !write_all(file.get(), bytes)) return unavailable();
  if (fault_at(FileStep::flush) || ::fsync(file.get()) != 0) return unavailable();
  if (!file.close()) return unavailable();
  return {};
}

Status replace_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (fault_at(FileStep::rename) || std::rename(from.c_str(), to.c_str()) != 0) {
    return unavailable();
  }
  auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fault_at(FileStep::flush_folder) || !folder_fd.valid() || ::fsync(folder_fd.get()) != 0) {
    return unavailable();
  }
  return {};
}

Status write_file_atomically(const std::filesystem::path& target,
                             const std::filesystem::path& temporary, std::string_view bytes) {
  Status written = write_flushed_file(temporary, bytes);
  if (written.ok()) written = replace_file_atomically(temporary, target);
  if (!written.ok()) remove_file_quietly(temporary);
  return written;
}

void remove_file_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void inject_file_fault_for_testing(std::optional<FileStep> step) {
  injected_fault.store(step ? static_cast<int>(*step) : kNoFault, std::memory_order_relaxed);
}

}  // namespace nubrel
