#include "radio/media/youtube_listing.h"

#include <limits>

#include "base/error_codes.h"
#include "base/json.h"
#include "base/unicode_text.h"

namespace nubrel::radio::media {

namespace {

std::int64_t saturating_add(std::int64_t total, std::int64_t more) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(total, more, &sum)) return sum;
  return more < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

Result<std::optional<YoutubeListing::Listed>> YoutubeListing::read_line(std::string_view line) {
  auto scalars = decode_utf8(line);
  if (!scalars) return error(errc::youtube_metadata_failed);
  if (trim_unicode_white_space(*scalars).empty()) return std::optional<Listed>();
  auto value = parse_json_text(line);
  if (!value.ok()) return error(errc::youtube_metadata_failed);
  if (!playlist_title_) {
    const auto* title = ytdlp_text(*value, "playlist_title");
    if (!title) title = ytdlp_text(*value, "playlist");
    if (title) playlist_title_ = cut_to_scalars(*title, kMaxYoutubeTitleLength);
  }
  if (!announced_count_) {
    announced_count_ = ytdlp_count(*value, "playlist_count");
    if (!announced_count_) announced_count_ = ytdlp_count(*value, "n_entries");
  }
  if (!extractor_) {
    if (const auto* extractor = ytdlp_text(*value, "extractor")) extractor_ = *extractor;
  }
  bool in_playlist = playlist_title_.has_value() || ytdlp_text(*value, "playlist_id") != nullptr ||
                     ytdlp_count(*value, "playlist_index").has_value();
  entries_.push_back(parse_ytdlp_entry(*value, entries_.size() + 1));
  return std::optional<Listed>(Listed{entries_.back(), in_playlist});
}

YoutubeMetadata YoutubeListing::metadata() && {
  YoutubeMetadata metadata;
  const auto& first = entries_.front();
  metadata.is_playlist = playlist_title_.has_value() || entries_.size() != 1;
  metadata.title = playlist_title_.value_or(first.title);
  if (metadata.is_playlist) {
    std::optional<std::int64_t> total = 0;
    for (const auto& entry : entries_) {
      if (!entry.duration_ms) {
        total.reset();
        break;
      }
      total = saturating_add(*total, *entry.duration_ms);
    }
    metadata.duration_ms = total;
  } else {
    metadata.duration_ms = first.duration_ms;
  }
  metadata.thumbnail_url = first.thumbnail_url;
  metadata.extractor = std::move(extractor_);
  metadata.entry_count = entries_.size();
  metadata.entries = std::move(entries_);
  return metadata;
}

}  // namespace nubrel::radio::media
