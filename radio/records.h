// The radio library's records and their JSON forms: the indented library file and the compact
// replies to the page. Keys follow the field order below; every key is always written, an
// absent value as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.h"
#include "base/result.h"
#include "base/uuid_codec.h"

namespace nubrel::radio {

struct RadioMedia {
  Uuid id{};
  std::string title;
  std::string source_type;  // "LOCAL_FILE", "YOUTUBE" or "SHARED"; any text is kept
  std::optional<std::string> source_url;
  std::string original_filename;
  std::string local_path;
  std::optional<std::int64_t> duration_ms;
  std::uint64_t file_size = 0;
  std::string sha256;  // 64 lower-case hex digits; names the same audio on every member's side
  std::optional<std::string> thumbnail_url;
  std::string created_at;  // RFC 3339, kept as the text it was made with
  float gain_db = 0;

  friend bool operator==(const RadioMedia&, const RadioMedia&) = default;
};

struct RadioPlaylist {
  Uuid id{};
  std::string name;
  std::vector<Uuid> items;  // media ids in playing order; may repeat
  bool repeat = false;

  friend bool operator==(const RadioPlaylist&, const RadioPlaylist&) = default;
};

struct RadioLibrary {
  std::vector<RadioMedia> media;
  std::vector<RadioPlaylist> playlists;

  friend bool operator==(const RadioLibrary&, const RadioLibrary&) = default;
};

inline constexpr float kMaxMediaGainDb = 12.0f;

const JsonRecordTable<RadioMedia>& json_record_table(JsonTag<RadioMedia>);
const JsonRecordTable<RadioPlaylist>& json_record_table(JsonTag<RadioPlaylist>);
const JsonRecordTable<RadioLibrary>& json_record_table(JsonTag<RadioLibrary>);

// The whole library file in, the library or one failure out. Strict: a byte-order mark,
// anything but white space after the document, or a field given twice in one object makes the
// document invalid; keys that are no field are skipped at every level.
Result<RadioLibrary> parse_radio_library_json(std::string_view bytes);

// The library file's text: two-space indentation, no line break after the closing brace.
std::string radio_library_to_pretty_json(const RadioLibrary& library);

// The compact replies.
std::string radio_library_to_json(const RadioLibrary& library);
std::string radio_media_to_json(const RadioMedia& media);
std::string radio_playlist_to_json(const RadioPlaylist& playlist);
std::string radio_media_list_to_json(const std::vector<RadioMedia>& media);

}  // namespace nubrel::radio
