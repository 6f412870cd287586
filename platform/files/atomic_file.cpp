#include "platform/files/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "base/uuid.h"
#include "platform/files/detail/atomic_file_steps.h"

namespace nubrel::platform::files {

namespace {

constexpr int kNoFault = -1;
std::atomic<int> injected_fault{kNoFault};

bool fault_at(FileStep step) {
  return injected_fault.load(std::memory_order_relaxed) == static_cast<int>(step);
}

ErrorCode unavailable() { return error(errc::config_unavailable); }

constexpr std::string_view kTemporarySuffix = ".tmp";

// The writer's process id: the first part of the name between dots made of digits alone, which
// also reads the names of earlier builds ("preferences.<pid>.<n>.tmp", "window.<pid>.tmp").
// The name is read in the system's own characters (UTF-16 on Windows), of which only the ASCII
// ones count.
std::optional<detail::ProcessId> writer_of(const std::filesystem::path& file_name) {
  using Char = std::filesystem::path::value_type;
  std::basic_string_view<Char> name = file_name.native();
  const std::basic_string<Char> suffix(kTemporarySuffix.begin(), kTemporarySuffix.end());
  if (!name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  for (std::size_t dot = name.find('.'); dot != name.npos; dot = name.find('.', dot + 1)) {
    auto part = name.substr(dot + 1, name.find('.', dot + 1) - dot - 1);
    if (part.empty() ||
        !std::all_of(part.begin(), part.end(), [](Char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string digits(part.begin(), part.end());
    detail::ProcessId pid = 0;
    auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (failed == std::errc() && end == digits.data() + digits.size() && pid > 0) return pid;
  }
  return std::nullopt;
}

// Creates the file, lets `write` fill it and flushes it.
Status write_new_file(const std::filesystem::path& path,
                      const std::function<Status(const FileHandle&)>& write, FileAccess access) {
  if (fault_at(FileStep::create)) return unavailable();
  FileHandle file = create_new_file(path, access);
  if (!file.valid()) return unavailable();
  if (fault_at(FileStep::write)) return unavailable();
  NUBREL_TRY_STATUS(write(file));
  if (fault_at(FileStep::flush) || !file.flush()) return unavailable();
  if (!file.close()) return unavailable();
  return {};
}

std::function<Status(const FileHandle&)> writing(std::string_view bytes) {
  return
      [bytes](const FileHandle& file) { return file.write_all(bytes) ? Status() : unavailable(); };
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
  auto name = target.stem();
  name += "." + std::to_string(detail::own_process_id()) + "." + uuid_text(random_uuid()) +
          std::string(kTemporarySuffix);
  return target.parent_path() / name;
}

Status write_flushed_file(const std::filesystem::path& path, std::string_view bytes,
                          FileAccess access) {
  return write_new_file(path, writing(bytes), access);
}

Status replace_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (fault_at(FileStep::rename) || !detail::rename_replacing(from, to)) {
    return unavailable();
  }
  auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  if (fault_at(FileStep::flush_folder) || !flush_folder(folder)) return unavailable();
  return {};
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             FileAccess access) {
  return write_file_atomically(target, writing(bytes), access);
}

Status write_file_atomically(const std::filesystem::path& target,
                             const std::function<Status(const FileHandle&)>& write,
                             FileAccess access) {
  auto temporary = temporary_path_for(target);
  Status written = write_new_file(temporary, write, access);
  if (written.ok()) written = replace_file_atomically(temporary, target);
  if (!written.ok()) remove_file_quietly(temporary);
  return written;
}

void remove_file_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void remove_dead_temporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code failed;
  fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied,
                                         failed);
  for (; !failed && entry != fs::recursive_directory_iterator(); entry.increment(failed)) {
    std::error_code unknown;
    // A link to a folder is never entered, which the standard library cannot tell on Windows.
    if (detail::is_link(entry->path())) {
      entry.disable_recursion_pending();
    } else if (entry->symlink_status(unknown).type() == fs::file_type::directory) {
      continue;
    }
    auto writer = writer_of(entry->path().filename());
    if (writer && !detail::is_running(*writer)) remove_file_quietly(entry->path());
  }
}

void inject_file_fault_for_testing(std::optional<FileStep> step) {
  injected_fault.store(step ? static_cast<int>(*step) : kNoFault, std::memory_order_relaxed);
}

}  // namespace nubrel::platform::files
