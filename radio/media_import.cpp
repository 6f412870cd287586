#include "radio/media_import.h"

#include <chrono>

#include "base/unicode_text.h"
#include "base/utc_time.h"
#include "base/uuid.h"
#include "radio/library_store.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"
#include "radio/tools.h"

namespace nubrel::radio {

namespace {

namespace fs = std::filesystem;
using platform::files::FileAccess;
using platform::files::FileHandle;
using platform::files::RegularFile;
using platform::files::remove_file_quietly;

std::string stored_file_name(const RadioImportDetails& details, const fs::path& source,
                             std::string_view extension) {
  if (details.original_filename) {
    if (auto cleaned = clean_file_name(*details.original_filename)) return *cleaned;
  }
  // The cleaner keeps only what follows the last slash: the path's last component.
  if (auto text = path_text(source)) {
    if (auto cleaned = clean_file_name(*text)) return *cleaned;
  }
  return "audio." + std::string(extension);
}

// A sender's title must carry no controls, nor reorder what the page shows around it.
std::optional<std::u32string> visible_scalars(std::string_view text) {
  auto scalars = decode_utf8(text);
  if (scalars) std::erase_if(*scalars, is_control_or_bidi_override);
  return scalars;
}

std::string media_title(const RadioImportDetails& details, const fs::path& source) {
  std::u32string chosen;
  if (details.title) {
    auto title = visible_scalars(*details.title);
    if (title && !trim_unicode_white_space(*title).empty()) chosen = std::move(*title);
  }
  if (chosen.empty()) chosen = visible_scalars(title_from_file_stem(source)).value_or(U"");
  return encode_utf8(trim_unicode_white_space(chosen).substr(0, kMaxFileNameLength));
}

// Puts the source's content at `target`. A file already there serves only when it holds
// exactly this content; otherwise a verified copy replaces it, so a source that changed since
// it was hashed never lands under the old digest.
Status place_media_file(const RadioApp& app, const FileHandle& source, const FileDigest& digest,
                        const fs::path& target) {
  if (auto existing = radio_media_path(app, path_text(target).value_or("")); existing.ok()) {
    auto file = platform::files::open_regular_file(*existing);
    if (file && digest_of_file(file->file) == digest) return {};
  }
  const auto copy = [&](const FileHandle& file) {
    return copy_with_digest(source, file) == digest ? Status() : error(errc::radio_import_failed);
  };
  if (!platform::files::write_file_atomically(target, copy, FileAccess::everyone_reads).ok()) {
    return error(errc::radio_import_failed);
  }
  return {};
}

Result<fs::path> media_target(const RadioApp& app, const FileDigest& digest,
                              std::string_view extension) {
  NUBREL_TRY(auto folder, radio_storage_dir(app));
  auto target = folder / kMediaFolder / (digest.sha256 + "." + std::string(extension));
  // The path is stored as text; one that is no valid UTF-8 would make the library unreadable.
  if (!path_text(target)) return error(errc::radio_storage_unavailable);
  return target;
}

struct Source {
  RegularFile file;
  std::string extension;
  FileDigest digest;
};

Result<Source> checked_source(const fs::path& path) {
  auto file = platform::files::open_regular_file(path);
  if (!file) return error(errc::radio_file_unavailable);
  if (file->size == 0 || file->size > kMaxImportSize) return error(errc::radio_file_too_large);
  NUBREL_TRY(auto extension, check_radio_file_format(path));
  auto digest = digest_of_file(file->file);
  if (!digest) return error(errc::radio_file_unavailable);
  return Source{std::move(*file), std::move(extension), std::move(*digest)};
}

// The library already holds this content: it gains a missing file name, and a file that has
// vanished from the media folder comes back under the same record.
Result<RadioMedia> reuse_existing(const RadioApp& app, const LibraryLock::Guard& held,
                                  RadioLibrary& library, RadioMedia& existing, const Source& source,
                                  std::string stored_name) {
  bool changed = false;
  if (existing.original_filename.empty()) {
    existing.original_filename = std::move(stored_name);
    changed = true;
  }
  if (auto present = radio_media_path(app, existing.local_path); !present.ok()) {
    if (present.error() != errc::radio_file_unavailable) return present.error();
    NUBREL_TRY(auto target, media_target(app, source.digest, source.extension));
    NUBREL_TRY_STATUS(place_media_file(app, source.file.file, source.digest, target));
    existing.local_path = target.string();
    changed = true;
  }
  if (changed) NUBREL_TRY_STATUS(save_radio_library(app, held, library));
  return existing;
}

}  // namespace

Result<RadioMedia> import_radio_file(const RadioApp& app, const fs::path& path,
                                     std::string_view source_type,
                                     const RadioImportDetails& details) {
  // Checked and hashed before the lock, so that several imports can hash at once.
  NUBREL_TRY(auto source, checked_source(path));
  auto change = [&](const LibraryLock::Guard& held) -> Result<RadioMedia> {
    NUBREL_TRY(auto library, load_radio_library(app));
    auto stored_name = stored_file_name(details, path, source.extension);
    if (auto found = find_media_by_sha256(library.media, source.digest.sha256)) {
      return reuse_existing(app, held, library, library.media[*found], source,
                            std::move(stored_name));
    }
    NUBREL_TRY(auto target, media_target(app, source.digest, source.extension));
    NUBREL_TRY_STATUS(place_media_file(app, source.file.file, source.digest, target));
    // Our own copy is probed, so what was looked at is what was hashed.
    auto probe = probe_media(app, target);
    if (probe.verdict == MediaProbe::Verdict::refused) {
      remove_file_quietly(target);
      return error(errc::radio_unsupported_format);
    }

    RadioMedia media;
    media.id = random_uuid();
    media.title = media_title(details, path);
    media.source_type = std::string(source_type);
    media.source_url = details.source_url;
    media.original_filename = std::move(stored_name);
    media.local_path = target.string();
    media.duration_ms = details.duration_ms ? details.duration_ms : probe.duration_ms;
    media.file_size = source.digest.size;
    media.sha256 = source.digest.sha256;
    media.thumbnail_url = details.thumbnail_url;
    media.created_at = format_rfc3339_utc(std::chrono::system_clock::now());
    library.media.push_back(media);
    NUBREL_TRY_STATUS(save_radio_library(app, held, library));
    return media;
  };
  return with_library_lock(app.library_lock(), change);
}

}  // namespace nubrel::radio
