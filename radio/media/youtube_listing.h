// yt-dlp's listing, read one JSON document per line: the entries, and what the listing says of
// the playlist they belong to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "radio/media/youtube_records.h"

namespace nubrel::radio::media {

class YoutubeListing {
 public:
  struct Listed {
    const YoutubeEntry& entry;
    // Whether this line belongs to a playlist, as far as the listing knows by now.
    bool in_playlist;
  };

  // Adds the line's entry; none for a blank line. Fails with errc::youtube_metadata_failed for
  // a line that is not UTF-8 or not one JSON document.
  Result<std::optional<Listed>> read_line(std::string_view line);

  bool empty() const { return entries_.empty(); }
  const std::optional<std::string>& playlist_title() const { return playlist_title_; }
  // The playlist size that yt-dlp announced, which may differ from the entries read.
  const std::optional<std::uint64_t>& announced_count() const { return announced_count_; }

  // The analysis's result; at least one entry must have been read.
  YoutubeMetadata metadata() &&;

 private:
  std::vector<YoutubeEntry> entries_;
  std::optional<std::string> playlist_title_;
  std::optional<std::uint64_t> announced_count_;
  std::optional<std::string> extractor_;
};

}  // namespace nubrel::radio::media
