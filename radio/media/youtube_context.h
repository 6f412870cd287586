// What the YouTube commands reach of the running client: the application's folders, the shared
// HTTP client and the one yt-dlp install lock of the process, the page's events, the blocking
// pool, the yt-dlp release to provision and the limits on yt-dlp's runs. Set-up builds one;
// tests build their own with a loopback release and short limits.
#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "base/async_lock.h"
#include "base/event_sink.h"
#include "platform/http/http_client.h"
#include "radio/radio_app.h"

namespace nubrel::radio::media {

struct YtDlpRelease {
  // JSON: "version", "repository" and "assets", asset name to its SHA-256 in lower-case hex.
  std::string manifest;
  // Where "/releases/download/<version>/<asset>" is fetched from.
  std::string repository;
  // This platform's program among the manifest's assets.
  std::string asset;
};

// The release compiled into the program, with the asset of this machine's architecture.
YtDlpRelease pinned_yt_dlp_release();

inline constexpr auto kAnalysisTimeLimit = std::chrono::seconds(120);
inline constexpr auto kDownloadTimeLimit = std::chrono::minutes(30);
// The yt-dlp program's download: it fails once no byte has come for the stall limit, and may
// take as long as the largest accepted program (80,000,000 bytes) needs at about 45 kB/s.
inline constexpr auto kToolStallLimit = std::chrono::seconds(12);
inline constexpr auto kToolDownloadLimit = std::chrono::minutes(30);

struct YoutubeContext {
  RadioApp app;
  std::shared_ptr<platform::http::HttpClient> http;
  std::shared_ptr<AsyncLock> install_lock;
  std::shared_ptr<EventSink> events;
  boost::asio::any_io_executor blocking;
  YtDlpRelease release = pinned_yt_dlp_release();
  std::chrono::steady_clock::duration analysis_limit = kAnalysisTimeLimit;
  std::chrono::steady_clock::duration download_limit = kDownloadTimeLimit;
  std::chrono::steady_clock::duration tool_stall_limit = kToolStallLimit;
  std::chrono::steady_clock::duration tool_download_limit = kToolDownloadLimit;
};

}  // namespace nubrel::radio::media
