// The audio kind of a received file: its name's extension when the import takes it, else what
// its first bytes show.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::radio::media {

// "mp3", "aac", "flac", "ogg", "wav", "webm" or "m4a" from the first 16 bytes of a file; none
// when they show none of these.
std::optional<std::string> audio_kind_of_head(std::string_view head);

// The extension the received file is stored under. Fails with errc::radio_unsupported_format, or
// errc::radio_transfer_unavailable when the file cannot be read.
Result<std::string> check_transfer_file(const std::filesystem::path& file, std::string_view filename);

}  // namespace nubrel::radio::media
