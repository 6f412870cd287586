// yt-dlp's listing, one line at a time as the analysis reads it: whatever a video page makes
// yt-dlp print, each progress event and the final metadata must reach the page as well-formed
// JSON, with titles cut to their length and the counts of what was read.
#include <string_view>

#include "base/json_codec.h"
#include "base/unicode_text.h"
#include "fuzz/fuzz_check.h"
#include "radio/media/youtube_listing.h"

namespace {

using namespace nubrel;
using namespace nubrel::radio::media;

template <class T>
bool reads_back(const T& record) {
  auto text = parse_json_text(to_json_text(record, Layout::compact));
  return text.ok() && *text == to_json_value(record);
}

bool well_cut(const std::string& title) {
  auto scalars = decode_utf8(title);
  return scalars && scalars->size() <= kMaxYoutubeTitleLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto rest = nubrel::fuzz::text_of(data, size);
  YoutubeListing listing;
  std::uint64_t read = 0;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    auto line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto listed = listing.read_line(line);
    if (!listed.ok()) return 0;
    if (!*listed) continue;
    ++read;
    const auto& entry = (*listed)->entry;
    NUBREL_FUZZ_CHECK(well_cut(entry.title));
    NUBREL_FUZZ_CHECK(!entry.id || entry.url);
    if (listing.playlist_title()) {
      NUBREL_FUZZ_CHECK(well_cut(*listing.playlist_title()));
      NUBREL_FUZZ_CHECK((*listed)->in_playlist);
    }
    YoutubeAnalysisProgress progress{"analysis", listing.playlist_title(), listing.announced_count(),
                                     (*listed)->in_playlist, entry};
    NUBREL_FUZZ_CHECK(reads_back(progress));
  }
  if (listing.empty()) return 0;
  bool titled = listing.playlist_title().has_value();
  auto metadata = std::move(listing).metadata();
  NUBREL_FUZZ_CHECK(metadata.entry_count == read && metadata.entries.size() == read);
  NUBREL_FUZZ_CHECK(metadata.is_playlist == (titled || read != 1));
  NUBREL_FUZZ_CHECK(metadata.is_playlist || metadata.duration_ms == metadata.entries.front().duration_ms);
  NUBREL_FUZZ_CHECK(reads_back(metadata));
  return 0;
}
