#include "platform/install/tree_archive.h"

#include <zip.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_handle.h"
#include "platform/files/open_file.h"
#include "platform/install/detail/tree_files.h"

namespace nubrel::platform::install {

namespace fs = std::filesystem;

namespace {

constexpr zip_uint64_t kLargestTree = 2ull << 30;
constexpr zip_int64_t kMostEntries = 20000;
constexpr zip_uint64_t kLongestLink = 255;

// An entry's Unix mode as the archive holds it, whatever the system unpacking it.
constexpr std::uint32_t kTypeBits = 0170000;
constexpr std::uint32_t kFolderType = 0040000;
constexpr std::uint32_t kFileType = 0100000;
constexpr std::uint32_t kLinkType = 0120000;

#ifdef _WIN32
constexpr std::string_view kProgramMagic = "MZ";
#else
constexpr std::string_view kProgramMagic =
    "\x7f"
    "ELF";
#endif

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

enum class EntryType { folder, file, link };

struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // without a trailing '/'
  EntryType type = EntryType::file;
  unsigned permissions = 0644;
  zip_uint64_t size = 0;
};

// Every component a plain name, and the whole inside the tree's three parts.
bool allowed_name(std::string_view name, EntryType type) {
  if (name.empty() || name.front() == '/') return false;
  for (std::string_view rest = name; !rest.empty();) {
    const auto end = rest.find('/');
    const std::string_view part = rest.substr(0, end);
    if (part.empty() || part == "." || part == "..") return false;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (type == EntryType::folder && (name == "bin" || name == "lib" || name == kTreeLibraries || name == "share")) {
    return true;
  }
  if (name == kTreeProgram) return type == EntryType::file;
  return name.starts_with(std::string(kTreeLibraries) + "/") || name.starts_with("share/");
}

Result<Entry> read_entry(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    return error(errc::invalid_package);
  }
  Entry entry{index, stat.name, EntryType::file, 0644, stat.size};
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
      (attributes >> 16) != 0) {
    const std::uint32_t mode = attributes >> 16;
    entry.permissions = mode & 0755;
    if ((mode & kTypeBits) == kFolderType) {
      entry.type = EntryType::folder;
    } else if ((mode & kTypeBits) == kLinkType) {
      entry.type = EntryType::link;
    } else if ((mode & kTypeBits) != kFileType) {
      return error(errc::invalid_package);
    }
  }
  if (entry.name.ends_with('/')) {
    if (entry.type != EntryType::file && entry.type != EntryType::folder) return error(errc::invalid_package);
    entry.type = EntryType::folder;
    entry.name.pop_back();
  }
  if (!allowed_name(entry.name, entry.type)) return error(errc::invalid_package);
  if (entry.type == EntryType::link && (entry.size == 0 || entry.size > kLongestLink)) return error(errc::invalid_package);
  return entry;
}

Result<std::string> read_small_entry(zip_t* archive, const Entry& entry) {
  std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) return error(errc::invalid_package);
  std::string bytes(entry.size, '\0');
  if (zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) {
    return error(errc::invalid_package);
  }
  return bytes;
}

Status write_file_entry(zip_t* archive, const Entry& entry, const fs::path& path) {
  std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) return error(errc::invalid_package);
  files::FileHandle out = detail::create_tree_file(path, entry.permissions);
  if (!out) return error(errc::install_failed);
  std::vector<char> buffer(256 * 1024);
  zip_uint64_t written = 0;
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
    if (read < 0) return error(errc::invalid_package);
    if (read == 0) break;
    if (!out.write_all(std::string_view(buffer.data(), static_cast<std::size_t>(read)))) {
      return error(errc::install_failed);
    }
    written += static_cast<zip_uint64_t>(read);
  }
  if (written != entry.size) return error(errc::invalid_package);
  // The mode given at creation is narrowed by the umask; the archive's bits are meant as they are.
  if (!detail::keep_permissions(out, entry.permissions) || !out.flush() || !out.close()) {
    return error(errc::install_failed);
  }
  return {};
}

// A link names a file in its own folder, so no path through it leaves the tree.
Status make_link(zip_t* archive, const Entry& entry, const fs::path& path) {
  NUBREL_TRY(auto target, read_small_entry(archive, entry));
  if (target.find('/') != std::string::npos || target.find('\0') != std::string::npos || target == "." ||
      target == "..") {
    return error(errc::invalid_package);
  }
  return detail::make_tree_link(target, path) ? Status{} : error(errc::install_failed);
}

Status sync_folders(const fs::path& root) {
  std::error_code failed;
  for (fs::recursive_directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
    if (it->is_directory(failed) && !it->is_symlink(failed) && !files::flush_folder(it->path())) {
      return error(errc::install_failed);
    }
  }
  if (failed || !files::flush_folder(root)) return error(errc::install_failed);
  return {};
}

Status check_tree(const fs::path& folder) {
  std::error_code failed;
  const auto program = fs::symlink_status(folder / kTreeProgram, failed);
  if (failed || !fs::is_regular_file(program) || !detail::runnable(folder / kTreeProgram) ||
      !fs::is_directory(fs::symlink_status(folder / kTreeLibraries, failed))) {
    return error(errc::invalid_package);
  }
  std::ifstream in(folder / kTreeProgram, std::ios::binary);
  std::array<char, kProgramMagic.size()> magic{};
  if (!in.read(magic.data(), magic.size()) ||
      std::string_view(magic.data(), magic.size()) != kProgramMagic) {
    return error(errc::invalid_package);
  }
  return {};
}

}  // namespace

Status unpack_tree_archive(std::span<const std::uint8_t> archive_bytes, const fs::path& folder) {
  zip_error_t failure;
  zip_error_init(&failure);
  zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &failure);
  if (source == nullptr) return error(errc::invalid_package);
  Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &failure));
  zip_error_fini(&failure);
  if (!archive) {
    zip_source_free(source);
    return error(errc::invalid_package);
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count <= 0 || count > kMostEntries) return error(errc::invalid_package);

  std::vector<Entry> entries;
  zip_uint64_t total = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    NUBREL_TRY(auto entry, read_entry(archive.get(), index));
    total += entry.size;
    if (total > kLargestTree) return error(errc::invalid_package);
    entries.push_back(std::move(entry));
  }

  std::error_code failed;
  for (const auto& entry : entries) {
    const fs::path path = folder / entry.name;
    if (entry.type == EntryType::folder) {
      fs::create_directories(path, failed);
    } else if (entry.type == EntryType::file) {
      fs::create_directories(path.parent_path(), failed);
      if (!failed) NUBREL_TRY_STATUS(write_file_entry(archive.get(), entry, path));
    }
    if (failed) return error(errc::install_failed);
  }
  // Links come last: no entry is ever written through one.
  for (const auto& entry : entries) {
    if (entry.type != EntryType::link) continue;
    const fs::path path = folder / entry.name;
    fs::create_directories(path.parent_path(), failed);
    if (failed) return error(errc::install_failed);
    NUBREL_TRY_STATUS(make_link(archive.get(), entry, path));
  }
  NUBREL_TRY_STATUS(sync_folders(folder));
  return check_tree(folder);
}

}  // namespace nubrel::platform::install
