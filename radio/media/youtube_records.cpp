#include "radio/media/youtube_records.h"

#include <cmath>
#include <limits>

#include "base/unicode_text.h"

namespace nubrel::radio::media {

namespace {

constexpr auto kMaxMs = std::numeric_limits<std::int64_t>::max();
constexpr auto kMinMs = std::numeric_limits<std::int64_t>::min();

std::optional<std::int64_t> milliseconds_of(const Json& duration) {
  if (duration.is_number_unsigned()) {
    auto seconds = duration.get<std::uint64_t>();
    return seconds > static_cast<std::uint64_t>(kMaxMs / 1000) ? kMaxMs : static_cast<std::int64_t>(seconds * 1000);
  }
  if (duration.is_number_integer()) {
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(duration.get<std::int64_t>(), 1000, &ms)) return duration.get<std::int64_t>() < 0 ? kMinMs : kMaxMs;
    return ms;
  }
  if (!duration.is_number_float()) return std::nullopt;
  double ms = std::round(duration.get<double>() * 1000.0);
  if (ms >= 9'223'372'036'854'775'808.0) return kMaxMs;
  if (ms <= -9'223'372'036'854'775'808.0) return kMinMs;
  return static_cast<std::int64_t>(ms);
}

}  // namespace

const JsonRecordTable<YoutubeEntry>& json_record_table(JsonTag<YoutubeEntry>) {
  static const JsonRecordTable<YoutubeEntry> table("YoutubeEntry", YoutubeEntry{},
                                                   {
                                                       json_field("id", &YoutubeEntry::id),
                                                       json_field("url", &YoutubeEntry::url),
                                                       json_field("title", &YoutubeEntry::title),
                                                       json_field("duration_ms", &YoutubeEntry::duration_ms),
                                                       json_field("thumbnail_url", &YoutubeEntry::thumbnail_url),
                                                       json_field("index", &YoutubeEntry::index),
                                                   });
  return table;
}

const JsonRecordTable<YoutubeMetadata>& json_record_table(JsonTag<YoutubeMetadata>) {
  static const JsonRecordTable<YoutubeMetadata> table(
      "YoutubeMetadata", YoutubeMetadata{},
      {
          json_field("title", &YoutubeMetadata::title),
          json_field("duration_ms", &YoutubeMetadata::duration_ms),
          json_field("thumbnail_url", &YoutubeMetadata::thumbnail_url),
          json_field("extractor", &YoutubeMetadata::extractor),
          json_field("is_playlist", &YoutubeMetadata::is_playlist),
          json_field("entry_count", &YoutubeMetadata::entry_count),
          json_field("entries", &YoutubeMetadata::entries),
      });
  return table;
}

const JsonRecordTable<YoutubeAnalysisProgress>& json_record_table(JsonTag<YoutubeAnalysisProgress>) {
  static const JsonRecordTable<YoutubeAnalysisProgress> table(
      "YoutubeAnalysisProgress", YoutubeAnalysisProgress{},
      {
          json_field("analysis_id", &YoutubeAnalysisProgress::analysis_id),
          json_field("playlist_title", &YoutubeAnalysisProgress::playlist_title),
          json_field("entry_count", &YoutubeAnalysisProgress::entry_count),
          json_field("is_playlist", &YoutubeAnalysisProgress::is_playlist),
          json_field("entry", &YoutubeAnalysisProgress::entry),
      });
  return table;
}

const std::string* ytdlp_text(const Json& line, std::string_view key) {
  if (!line.is_object()) return nullptr;
  auto found = line.find(key);
  return found != line.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::optional<std::uint64_t> ytdlp_count(const Json& line, std::string_view key) {
  if (!line.is_object()) return std::nullopt;
  auto found = line.find(key);
  if (found == line.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  auto number = found->get<std::int64_t>();
  return number < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(number));
}

YoutubeEntry parse_ytdlp_entry(const Json& value, std::uint64_t fallback_index) {
  YoutubeEntry entry;
  if (const auto* id = ytdlp_text(value, "id")) entry.id = *id;
  if (const auto* page = ytdlp_text(value, "webpage_url")) {
    entry.url = *page;
  } else if (const auto* original = ytdlp_text(value, "original_url")) {
    entry.url = *original;
  } else if (entry.id) {
    entry.url = "https://www.youtube.com/watch?v=" + *entry.id;
  }
  const auto* title = ytdlp_text(value, "title");
  entry.title = cut_to_scalars(title ? *title : std::string(kFallbackYoutubeTitle), kMaxYoutubeTitleLength);
  if (value.is_object()) {
    if (auto duration = value.find("duration"); duration != value.end()) entry.duration_ms = milliseconds_of(*duration);
  }
  if (const auto* thumbnail = ytdlp_text(value, "thumbnail")) entry.thumbnail_url = *thumbnail;
  entry.index = ytdlp_count(value, "playlist_index").value_or(fallback_index);
  return entry;
}

}  // namespace nubrel::radio::media
