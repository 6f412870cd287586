// The small file and name helpers that the import and its neighbours share: the SHA-256 of a
// file, extensions, cleaned file names and titles, and the lookup of media by digest. Texts
// count in Unicode scalar values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/files/file_handle.h"
#include "radio/records.h"

namespace nubrel::radio {

inline constexpr std::size_t kMaxFileNameLength = 240;
inline constexpr std::size_t kMaxExtensionLength = 10;
inline constexpr std::array<std::string_view, 12> kAllowedExtensions = {
    "aac", "flac", "m4a", "mka", "mkv", "mp3", "mp4", "ogg", "opus", "wav", "weba", "webm"};

struct FileDigest {
  std::string sha256;  // 64 lower-case hex digits
  std::uint64_t size = 0;
  friend bool operator==(const FileDigest&, const FileDigest&) = default;
};

// Fails with errc::radio_file_unavailable.
Result<FileDigest> file_sha256_hex(const std::filesystem::path& path);

// The SHA-256 of bytes in memory, as 64 lower-case hex digits.
std::string bytes_sha256_hex(std::string_view bytes);

// The digest of an open file from its start; none on a read error.
std::optional<FileDigest> digest_of_file(const platform::files::FileHandle& file);

// Copies an open file from its start into `to` and gives the digest of the bytes copied;
// none on a read or write error.
std::optional<FileDigest> copy_with_digest(const platform::files::FileHandle& from,
                                           const platform::files::FileHandle& to);

// The last component's extension, letters and digits only, at most 10, lower case: "Song.MP3"
// gives "mp3", "song.m-p-3" "mp3". No extension gives "audio"; the result may be empty.
std::string media_file_extension(const std::filesystem::path& path);

// The extension when it is one the radio imports; else errc::radio_unsupported_format.
Result<std::string> check_radio_file_format(const std::filesystem::path& path);

// The text after its last slash or backslash, trimmed, without controls, bidi overrides and
// "*/:<>?\|, cut to 240 characters, without spaces or dots at either end; none when nothing
// is left or the text is no valid UTF-8.
std::optional<std::string> clean_file_name(std::string_view text);

// The cleaned title ("audio" when none), a dot and the extension, at most 240 characters.
std::string compose_media_filename(std::string_view title, std::string_view extension);

// The index of the first media whose digest equals `sha256` exactly.
std::optional<std::size_t> find_media_by_sha256(const std::vector<RadioMedia>& media,
                                                std::string_view sha256);

// The last component without its extension; "Audio" when there is none or it is no valid text.
std::string title_from_file_stem(const std::filesystem::path& path);

}  // namespace nubrel::radio
