// Provisioning of yt-dlp: the pinned release's program, checked by its SHA-256 on every use and
// downloaded into the tools folder when no copy with that digest is found.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <filesystem>

#include "base/result.h"
#include "radio/media/youtube_context.h"

namespace nubrel::radio::media {

inline constexpr char kYtDlpTool[] = "yt-dlp";
// A copy on disk is hashed, and a download accepted, only within these sizes.
inline constexpr std::size_t kMaxYtDlpSize = 80'000'000;
inline constexpr std::size_t kMinYtDlpDownload = 1'000'000;
inline constexpr int kMaxReleaseRedirects = 10;

// The absolute path of a yt-dlp whose digest is the pinned one. Holds the context's install
// lock throughout, so concurrent callers download once. A download tells the page how far it
// has come with "yt-dlp-progress". Fails with errc::yt_dlp_unavailable,
// errc::yt_dlp_download_stalled, errc::yt_dlp_integrity_failed or errc::radio_storage_unavailable.
boost::asio::awaitable<Result<std::filesystem::path>> ensure_yt_dlp(const YoutubeContext& context);

}  // namespace nubrel::radio::media
