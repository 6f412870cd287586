// The records of a YouTube analysis: one listed video, the analysis's result and the progress
// event that lets the page fill a playlist while yt-dlp is still listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/json_record.h"

namespace nubrel::radio::media {

inline constexpr std::size_t kMaxYoutubeTitleLength = 240;
inline constexpr char kFallbackYoutubeTitle[] = "YouTube audio";

struct YoutubeEntry {
  std::optional<std::string> id;
  std::optional<std::string> url;
  std::string title;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> thumbnail_url;
  std::uint64_t index = 0;  // from 1
};

struct YoutubeMetadata {
  std::string title;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> extractor;
  bool is_playlist = false;
  std::uint64_t entry_count = 0;
  std::vector<YoutubeEntry> entries;
};

// The payload of "youtube-analysis-progress".
struct YoutubeAnalysisProgress {
  std::string analysis_id;
  std::optional<std::string> playlist_title;
  std::optional<std::uint64_t> entry_count;  // as yt-dlp announced it
  bool is_playlist = false;
  YoutubeEntry entry;
};

const JsonRecordTable<YoutubeEntry>& json_record_table(JsonTag<YoutubeEntry>);
const JsonRecordTable<YoutubeMetadata>& json_record_table(JsonTag<YoutubeMetadata>);
const JsonRecordTable<YoutubeAnalysisProgress>& json_record_table(JsonTag<YoutubeAnalysisProgress>);

// A member of one yt-dlp line when it is a text, or a non-negative integer; none for anything
// else, a missing member or a line that is no object.
const std::string* ytdlp_text(const Json& line, std::string_view key);
std::optional<std::uint64_t> ytdlp_count(const Json& line, std::string_view key);

// One line of yt-dlp's listing; every field falls back on its own.
YoutubeEntry parse_ytdlp_entry(const Json& value, std::uint64_t fallback_index);

}  // namespace nubrel::radio::media
