// A YouTube link turned into library media: analysed, fetched as MP3 by yt-dlp into the radio's
// downloads folder, and every file yt-dlp reports imported with the source type "YOUTUBE".
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "radio/media/youtube_context.h"
#include "radio/records.h"

namespace nubrel::radio::media {

inline constexpr std::uint64_t kMaxDownloadEntries = 250;
inline constexpr auto kFfmpegCheckLimit = std::chrono::seconds(10);
inline constexpr std::size_t kMaxDownloadReport = 4 * 1024 * 1024;

// The arguments yt-dlp is run with; every "%" of the downloads folder is doubled, so the folder
// reaches yt-dlp's output template as it is.
std::vector<std::string> ytdlp_download_arguments(const std::string& ffmpeg, const std::string& downloads,
                                                  const std::string& call_id, const std::string& url);

// The media imported, in the order yt-dlp reported them. yt-dlp is killed, and this call's
// files in the downloads folder removed, when the download is abandoned or outruns the
// context's limit.
boost::asio::awaitable<Result<std::vector<RadioMedia>>> radio_youtube_download(const YoutubeContext& context,
                                                                                std::string url);

}  // namespace nubrel::radio::media
