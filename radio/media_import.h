// The one way an audio file enters the library: checked, hashed, de-duplicated by content,
// copied into the media folder as "<sha256>.<ext>", measured and recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "radio/radio_app.h"
#include "radio/records.h"

namespace nubrel::radio {

inline constexpr std::uint64_t kMaxImportSize = 536'870'912;

// What a caller knows of a file besides its path; every field may be absent.
struct RadioImportDetails {
  std::optional<std::int64_t> duration_ms;  // else what ffprobe measures
  std::optional<std::string> source_url;
  std::optional<std::string> title;  // used when it holds more than white space
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> original_filename;
};

// The library's media for this content, new or existing. Blocks on the disk, on the library
// lock and on ffprobe (up to about 10 s). Fails with errc::radio_file_unavailable, errc::radio_file_too_large,
// errc::radio_unsupported_format (also when ffprobe finds no audio in an accepted format),
// errc::radio_import_failed, or a lock, load, save or folder code of the store.
Result<RadioMedia> import_radio_file(const RadioApp& app, const std::filesystem::path& source,
                                     std::string_view source_type,
                                     const RadioImportDetails& details);

}  // namespace nubrel::radio
