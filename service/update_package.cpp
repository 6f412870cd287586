#include "service/update_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>

namespace nubrel::service {

namespace {

constexpr zip_uint64_t kLargestExecutable = 512ull * 1024 * 1024;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<std::vector<std::uint8_t>> extract_update_executable(std::span<const std::uint8_t> package) {
  zip_error_t failure;
  zip_error_init(&failure);
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &failure);
  if (source == nullptr) return error(errc::invalid_package);
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &failure));
  zip_error_fini(&failure);
  if (!archive) {
    zip_source_free(source);
    return error(errc::invalid_package);
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive.get(), kUpdateExecutableName, 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE) || stat.size > kLargestExecutable) {
    return error(errc::invalid_package);
  }
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), stat.index, 0));
  if (!entry) return error(errc::invalid_package);
  std::vector<std::uint8_t> bytes(stat.size);
  const zip_int64_t read = zip_fread(entry.get(), bytes.data(), bytes.size());
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size || bytes.empty()) {
    return error(errc::invalid_package);
  }
  return bytes;
}

Status replace_executable(const std::filesystem::path& target, std::span<const std::uint8_t> executable) {
  const auto folder = target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return error(errc::install_failed);
  const bool written = write_all(fd, executable) && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(pattern.c_str(), target.c_str()) != 0) {
    ::unlink(pattern.c_str());
    return error(errc::install_failed);
  }
  sync_folder(folder);
  return {};
}

}  // namespace nubrel::service
