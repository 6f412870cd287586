#include "radio/library_store.h"

#include <algorithm>
#include <boost/functional/hash.hpp>
#include <cmath>
#include <unordered_set>

#include "base/unicode_text.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"

namespace nubrel::radio {

namespace {

namespace fs = std::filesystem;
using platform::files::remove_file_quietly;
using platform::files::replace_file_atomically;
using platform::files::temporary_path_for;
using platform::files::write_file_atomically;
using platform::files::write_flushed_file;

// What stat() tells: something is at the path, or behind the link there.
bool has_metadata(const fs::path& path) {
  std::error_code failed;
  const auto status = fs::status(path, failed);
  return !failed && fs::exists(status);
}

// A library file's bytes, when it is a regular file within the limit.
Result<std::string> read_library_bytes(const fs::path& path) {
  auto file = platform::files::open_regular_file(path);
  if (!file) return error(errc::radio_library_unavailable);
  if (file->size > kLibraryFileLimit) return error(errc::radio_library_invalid);
  auto bytes = platform::files::read_up_to(*file, kLibraryFileLimit + 1);
  if (!bytes) return error(errc::radio_library_unavailable);
  if (bytes->size() > kLibraryFileLimit) return error(errc::radio_library_invalid);
  return std::move(*bytes);
}

Result<RadioLibrary> read_library_file(const fs::path& path) {
  NUBREL_TRY(auto bytes, read_library_bytes(path));
  auto library = parse_radio_library_json(bytes);
  if (!library.ok()) return error(errc::radio_library_invalid);
  return std::move(*library);
}

// Only a main file that would load may replace the backup, so an unreadable, corrupt or
// oversized file never costs the last good copy.
Status refresh_backup(const fs::path& folder) {
  auto current = read_library_bytes(folder / kLibraryFile);
  if (!current.ok() || !parse_radio_library_json(*current).ok()) return {};
  if (!write_file_atomically(folder / kLibraryBackupFile, *current).ok()) {
    return error(errc::radio_library_unavailable);
  }
  return {};
}

bool lies_within(const fs::path& file, const fs::path& folder) {
  auto [folder_end, file_at] =
      std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folder_end == folder.end() && file_at != file.end();
}

std::optional<std::size_t> media_index(const RadioLibrary& library, const Uuid& id) {
  for (std::size_t i = 0; i < library.media.size(); ++i) {
    if (library.media[i].id == id) return i;
  }
  return std::nullopt;
}

// The trimmed name, or none when it is blank, too long as passed, or no valid text.
std::optional<std::string> playlist_name(std::string_view name) {
  auto scalars = decode_utf8(name);
  if (!scalars || scalars->size() > kMaxPlaylistNameLength) return std::nullopt;
  auto trimmed = trim_unicode_white_space(*scalars);
  if (trimmed.empty()) return std::nullopt;
  return encode_utf8(trimmed);
}

}  // namespace

Result<fs::path> radio_storage_dir(const RadioApp& app) {
  auto app_folder = app.app_folder();
  if (!app_folder.ok()) return error(errc::radio_storage_unavailable);
  auto radio = *app_folder / "radio";
  for (const char* folder : {kMediaFolder, kDownloadsFolder}) {
    std::error_code failed;
    fs::create_directories(radio / folder, failed);
    if (failed || !fs::is_directory(radio / folder, failed)) return error(errc::radio_storage_unavailable);
  }
  return radio;
}

Result<RadioLibrary> load_radio_library(const RadioApp& app) {
  NUBREL_TRY(auto folder, radio_storage_dir(app));
  auto main = folder / kLibraryFile;
  auto backup = folder / kLibraryBackupFile;
  if (!has_metadata(main) && !has_metadata(backup)) return RadioLibrary{};
  auto library = read_library_file(main);
  if (library.ok()) return library;
  return read_library_file(backup);
}

Status save_radio_library(const RadioApp& app, const LibraryLock::Guard&,
                          const RadioLibrary& library) {
  NUBREL_TRY(auto folder, radio_storage_dir(app));
  auto text = radio_library_to_pretty_json(library);
  if (text.size() > kLibraryFileLimit) return error(errc::radio_library_invalid);
  auto temporary = temporary_path_for(folder / kLibraryFile);
  Status saved = write_flushed_file(temporary, text).ok() ? refresh_backup(folder)
                                                          : Status(error(errc::radio_library_unavailable));
  if (saved.ok() && !replace_file_atomically(temporary, folder / kLibraryFile).ok()) {
    saved = error(errc::radio_library_unavailable);
  }
  if (!saved.ok()) remove_file_quietly(temporary);
  return saved;
}

Result<fs::path> radio_media_path(const RadioApp& app, std::string_view local_path) {
  NUBREL_TRY(auto folder, radio_storage_dir(app));
  std::error_code failed;
  auto media_folder = fs::canonical(folder / kMediaFolder, failed);
  if (failed) return error(errc::radio_storage_unavailable);
  auto file = fs::canonical(fs::path(local_path), failed);
  if (failed || !fs::is_regular_file(file, failed) || !lies_within(file, media_folder)) {
    return error(errc::radio_file_unavailable);
  }
  return file;
}

Status remove_radio_media(const RadioApp& app, const Uuid& id) {
  auto change = [&](const LibraryLock::Guard& held) -> Status {
    NUBREL_TRY(auto library, load_radio_library(app));
    auto index = media_index(library, id);
    if (!index) return error(errc::radio_media_not_found);
    RadioMedia removed = std::move(library.media[*index]);
    library.media.erase(library.media.begin() + static_cast<std::ptrdiff_t>(*index));
    for (auto& playlist : library.playlists) std::erase(playlist.items, id);
    NUBREL_TRY_STATUS(save_radio_library(app, held, library));
    if (auto file = radio_media_path(app, removed.local_path); file.ok()) {
#ifdef _WIN32
      // Windows deletes no read-only file, where POSIX asks only the folder.
      std::error_code ignored;
      std::filesystem::permissions(*file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   ignored);
#endif
      remove_file_quietly(*file);
    }
    return {};
  };
  return with_library_lock(app.library_lock(), change);
}

Result<RadioPlaylist> save_radio_playlist(const RadioApp& app, std::optional<Uuid> id,
                                          std::string_view name, std::vector<Uuid> items,
                                          std::optional<bool> repeat) {
  auto stored_name = playlist_name(name);
  if (!stored_name) return error(errc::invalid_name);
  auto change = [&](const LibraryLock::Guard& held) -> Result<RadioPlaylist> {
    NUBREL_TRY(auto library, load_radio_library(app));
    std::unordered_set<Uuid, boost::hash<Uuid>> media_ids;
    for (const auto& media : library.media) media_ids.insert(media.id);
    for (const auto& item : items) {
      if (!media_ids.contains(item)) return error(errc::radio_media_not_found);
    }
    RadioPlaylist playlist{id.value_or(random_uuid()), std::move(*stored_name), std::move(items),
                           false};
    auto existing = std::find_if(library.playlists.begin(), library.playlists.end(),
                                 [&](const RadioPlaylist& p) { return p.id == playlist.id; });
    bool exists = existing != library.playlists.end();
    playlist.repeat = repeat.value_or(exists && existing->repeat);
    if (exists) {
      *existing = playlist;
    } else {
      library.playlists.push_back(playlist);
    }
    NUBREL_TRY_STATUS(save_radio_library(app, held, library));
    return playlist;
  };
  return with_library_lock(app.library_lock(), change);
}

Result<RadioMedia> set_radio_media_gain(const RadioApp& app, const Uuid& id, float gain_db) {
  if (!std::isfinite(gain_db) || std::abs(gain_db) > kMaxMediaGainDb) {
    return error(errc::invalid_preferences);
  }
  auto change = [&](const LibraryLock::Guard& held) -> Result<RadioMedia> {
    NUBREL_TRY(auto library, load_radio_library(app));
    auto index = media_index(library, id);
    if (!index) return error(errc::radio_media_not_found);
    library.media[*index].gain_db = gain_db;
    NUBREL_TRY_STATUS(save_radio_library(app, held, library));
    return library.media[*index];
  };
  return with_library_lock(app.library_lock(), change);
}

Status delete_radio_playlist(const RadioApp& app, const Uuid& id) {
  auto change = [&](const LibraryLock::Guard& held) -> Status {
    NUBREL_TRY(auto library, load_radio_library(app));
    if (std::erase_if(library.playlists, [&](const RadioPlaylist& p) { return p.id == id; }) == 0) {
      return error(errc::radio_playlist_not_found);
    }
    return save_radio_library(app, held, library);
  };
  return with_library_lock(app.library_lock(), change);
}

}  // namespace nubrel::radio
