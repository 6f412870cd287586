// The radio library on disk, under "radio" in the application folder: "library.json" with its
// backup, the media folder and the downloads folder. The document on disk is the only state;
// every operation loads it afresh, and every change is one complete save made under the
// library lock. All of it is blocking file work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/uuid.h"
#include "radio/radio_app.h"
#include "radio/records.h"

namespace nubrel::radio {

inline constexpr char kLibraryFile[] = "library.json";
inline constexpr char kLibraryBackupFile[] = "library.backup.json";
inline constexpr char kMediaFolder[] = "media";
inline constexpr char kDownloadsFolder[] = "downloads";
// Both when read and when written.
inline constexpr std::size_t kLibraryFileLimit = 8'388'608;
inline constexpr std::size_t kMaxPlaylistNameLength = 120;

// The radio folder, after making sure that its media and downloads folders exist.
// Fails with errc::radio_storage_unavailable.
Result<std::filesystem::path> radio_storage_dir(const RadioApp& app);

// Takes no lock: a save replaces the file whole, so a reader sees the old or the new library.
// With neither file present, an empty library; otherwise the main file, else the backup's
// outcome. Fails with errc::radio_storage_unavailable, errc::radio_library_unavailable or errc::radio_library_invalid.
Result<RadioLibrary> load_radio_library(const RadioApp& app);

// Writes the library through a flushed temporary file, first copying a main file that still
// loads over the backup. Fails with errc::radio_storage_unavailable, errc::radio_library_unavailable or errc::radio_library_invalid
// (the text would exceed the limit); on failure "library.json" is as it was.
Status save_radio_library(const RadioApp& app, const LibraryLock::Guard& held,
                          const RadioLibrary& library);

// The canonical path of a media's file, which must be a regular file inside the media folder:
// a `local_path` leading anywhere else, through a link or "..", is never used. Fails with
// errc::radio_storage_unavailable or errc::radio_file_unavailable.
Result<std::filesystem::path> radio_media_path(const RadioApp& app, std::string_view local_path);

// Removes the media and every playlist entry naming it, saves, then deletes its file when that
// lies in the media folder. Fails with errc::radio_media_not_found or a load or save code.
Status remove_radio_media(const RadioApp& app, const Uuid& id);

// Replaces the playlist with this id in place, or appends a new one (a new id when none is
// given). No `repeat` keeps the existing playlist's flag. Fails with errc::invalid_name,
// errc::radio_media_not_found (an item naming no media) or a load or save code.
Result<RadioPlaylist> save_radio_playlist(const RadioApp& app, std::optional<Uuid> id,
                                          std::string_view name, std::vector<Uuid> items,
                                          std::optional<bool> repeat);

// Fails with errc::invalid_preferences (not finite, or beyond 12 dB), errc::radio_media_not_found or a load or
// save code.
Result<RadioMedia> set_radio_media_gain(const RadioApp& app, const Uuid& id, float gain_db);

// Fails with errc::radio_playlist_not_found, saving nothing, or a load or save code.
Status delete_radio_playlist(const RadioApp& app, const Uuid& id);

}  // namespace nubrel::radio
