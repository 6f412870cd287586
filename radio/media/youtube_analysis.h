// What a YouTube link holds, as yt-dlp lists it: the link check that admits only YouTube, the
// listing read one JSON document per line, its progress events, and the classifier that turns
// yt-dlp's error output into codes.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "radio/media/youtube_context.h"
#include "radio/media/youtube_records.h"

namespace nubrel::radio::media {

// Beyond these, a listing line or the error output is yt-dlp misbehaving, not a video.
inline constexpr std::size_t kMaxListingLine = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxErrorOutput = 1024 * 1024;

// One of the five YouTube hosts, by http or https on the default port, without userinfo, a
// percent-encoded host, white space, control characters or backslashes. Fails with
// errc::invalid_youtube_url.
Status validate_youtube_url(std::string_view url);

// The code that yt-dlp's error output points to, else `fallback`.
std::string classify_ytdlp_error(std::string_view error_output, std::string_view fallback);

// "yt-dlp metadata failed with status exit code: 1 (youtube_metadata_failed)" and its kin.
std::string ytdlp_failure_line(std::string_view what, const std::string& status, std::string_view code);

// Lists the link with yt-dlp; with an analysis id, emits one progress event per entry before
// storing it. yt-dlp is killed when the analysis is abandoned or outruns the context's limit.
boost::asio::awaitable<Result<YoutubeMetadata>> analyze_youtube_url(const YoutubeContext& context,
                                                                     std::string url,
                                                                     std::optional<std::string> analysis_id);

}  // namespace nubrel::radio::media
