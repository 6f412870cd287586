#include "platform/install/tree_swap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/open_file.h"
#include "platform/install/detail/tree_files.h"
#include "platform/install/tree_archive.h"

namespace nubrel::platform::install {

namespace fs = std::filesystem;

namespace {

constexpr char kStagingPrefix[] = "nubrel-update.partial-";

bool is_there(const fs::path& path) {
  std::error_code failed;
  return fs::exists(fs::symlink_status(path, failed));
}

class Renames {
 public:
  explicit Renames(const SwapStop& stop) : stop_(stop) {}

  // The rename, then its folders flushed, so the order on disk is the order here.
  Status move(const fs::path& from, const fs::path& to) {
    if (stop_ && !stop_(count_++)) return error(errc::install_failed);
    if (!detail::rename_entry(from, to)) return error(errc::install_failed);
    files::flush_folder(to.parent_path());
    if (from.parent_path() != to.parent_path()) files::flush_folder(from.parent_path());
    return {};
  }

 private:
  const SwapStop& stop_;
  int count_ = 0;
};

std::vector<fs::path> files_under(const fs::path& root, const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code failed;
  for (fs::recursive_directory_iterator it(root / folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (!it->is_directory(failed) || it->is_symlink(failed)) files.push_back(it->path().lexically_relative(root));
  }
  std::sort(files.begin(), files.end());
  return files;
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Staging folders of unpacks that never finished.
void remove_stale_staging(const fs::path& lib) {
  std::error_code failed;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(lib, failed)) {
    if (entry.path().filename().string().starts_with(kStagingPrefix)) stale.push_back(entry.path());
  }
  for (const auto& path : stale) remove_quietly(path);
}

// Each step looks at what is still to move, so it goes on from wherever a swap stopped.
Status roll_forward(const fs::path& prefix, Renames& renames) {
  const fs::path update = prefix / "lib" / kUpdateFolder;
  const fs::path replaced = prefix / "lib" / kReplacedFolder;
  for (const auto& file : files_under(update, "share")) {
    std::error_code failed;
    fs::create_directories((prefix / file).parent_path(), failed);
    if (failed) return error(errc::install_failed);
    NUBREL_TRY_STATUS(renames.move(update / file, prefix / file));
  }
  if (is_there(update / kTreeLibraries)) {
    if (is_there(prefix / kTreeLibraries)) {
      remove_quietly(replaced);
      NUBREL_TRY_STATUS(renames.move(prefix / kTreeLibraries, replaced));
    }
    NUBREL_TRY_STATUS(renames.move(update / kTreeLibraries, prefix / kTreeLibraries));
  }
  if (is_there(update / kTreeProgram)) NUBREL_TRY_STATUS(renames.move(update / kTreeProgram, prefix / kTreeProgram));
  remove_quietly(update);
  remove_quietly(replaced);
  files::flush_folder(prefix / "lib");
  return {};
}

bool one_file_system(const fs::path& prefix, const fs::path& staged) {
  const auto volume = detail::volume_of(staged);
  if (!volume) return false;
  for (const char* folder : {"bin", "lib"}) {
    if (detail::volume_of(prefix / folder) != volume) return false;
  }
  return !is_there(prefix / "share") || detail::volume_of(prefix / "share") == volume;
}

}  // namespace

Status install_tree_archive(const fs::path& prefix, std::span<const std::uint8_t> archive, const SwapStop& stop) {
  const fs::path update = prefix / "lib" / kUpdateFolder;
  if (is_there(update)) return error(errc::install_failed);
  const auto staging = detail::make_staging_folder(prefix / "lib", kStagingPrefix);
  if (!staging) return error(errc::install_failed);
  const fs::path& staged = *staging;
  auto unpacked = unpack_tree_archive(archive, staged);
  if (!unpacked.ok() || !one_file_system(prefix, staged)) {
    remove_quietly(staged);
    return unpacked.ok() ? error(errc::install_failed) : unpacked.error();
  }
  // A staging folder left by a failed rename goes with the next start.
  Renames renames(stop);
  NUBREL_TRY_STATUS(renames.move(staged, update));
  return roll_forward(prefix, renames);
}

Result<bool> finish_interrupted_update(const fs::path& prefix, const SwapStop& stop) {
  remove_stale_staging(prefix / "lib");
  if (!is_there(prefix / "lib" / kUpdateFolder)) {
    remove_quietly(prefix / "lib" / kReplacedFolder);
    return false;
  }
  Renames renames(stop);
  NUBREL_TRY_STATUS(roll_forward(prefix, renames));
  return true;
}

}  // namespace nubrel::platform::install
