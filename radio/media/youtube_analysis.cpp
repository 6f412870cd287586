#include "radio/media/youtube_analysis.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdio>

#include "base/error_codes.h"
#include "base/json_codec.h"
#include "base/page_names.h"
#include "base/timeout.h"
#include "base/unicode_text.h"
#include "platform/process/child_process.h"
#include "platform/process/pipe_reader.h"
#include "radio/media/youtube_listing.h"
#include "radio/media/yt_dlp_install.h"

namespace nubrel::radio::media {

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace urls = boost::urls;
using platform::process::Child;
using platform::process::Stream;
using platform::process::PipeReader;
using platform::process::read_capped;

constexpr std::array<std::string_view, 5> kYoutubeHosts = {
    "youtu.be", "youtube.com", "www.youtube.com", "m.youtube.com", "music.youtube.com"};

constexpr std::array<std::string_view, 9> kUnavailablePatterns = {
    "video is unavailable", "this video is unavailable", "video unavailable",
    "has been removed",     "private video",             "members-only",
    "not available in your country", "geo-restricted",   "copyright grounds"};
constexpr std::array<std::string_view, 7> kAuthenticationPatterns = {
    "sign in", "login required", "authentication required", "confirm you\xE2\x80\x99re not a bot",
    "confirm you're not a bot", "use --cookies", "age-restricted"};
constexpr std::array<std::string_view, 2> kFfmpegPatterns = {"ffmpeg not found", "ffprobe and ffmpeg not found"};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [text](std::string_view pattern) { return text.find(pattern) != std::string_view::npos; });
}

bool is_default_port(const urls::url_view& url) {
  if (!url.has_port() || url.port().empty()) return true;
  return url.port_number() == (url.scheme_id() == urls::scheme::https ? 443 : 80);
}

// A line of the listing, read into the listing and announced to the page.
Status take_line(std::string_view line, YoutubeListing& listing, EventSink& events,
                 const std::optional<std::string>& analysis_id) {
  NUBREL_TRY(auto listed, listing.read_line(line));
  if (listed && analysis_id) {
    YoutubeAnalysisProgress progress{*analysis_id, listing.playlist_title(), listing.announced_count(),
                                     listed->in_playlist, listed->entry};
    events.emit(page_event::youtube_analysis_progress, to_json_text(progress, Layout::compact));
  }
  return {};
}

// Reads the listing to its end; on a bad line yt-dlp is killed, so its error output ends too.
asio::awaitable<Status> read_listing(PipeReader& output, Child& child, YoutubeListing& listing,
                                     EventSink& events,
                                     const std::optional<std::string>& analysis_id) {
  std::string pending;
  for (;;) {
    auto size = co_await platform::process::read_line(output, pending, kMaxListingLine);
    Status taken;
    if (size.ok() && *size == 0) {
      taken = take_line(pending, listing, events, analysis_id);
      if (taken.ok()) co_return taken;
    } else if (!size.ok()) {
      taken = error(errc::youtube_metadata_failed);
    } else {
      const std::string_view line = std::string_view(pending).substr(0, *size - 1);
      taken = take_line(line, listing, events, analysis_id);
      pending.erase(0, *size);
      if (taken.ok()) continue;
    }
    child.kill();
    co_return taken;
  }
}

}  // namespace

Status validate_youtube_url(std::string_view url) {
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '\\') return error(errc::invalid_youtube_url);
  }
  auto parsed = urls::parse_uri(url);
  if (!parsed) return error(errc::invalid_youtube_url);
  auto scheme = parsed->scheme_id();
  if ((scheme != urls::scheme::https && scheme != urls::scheme::http) || parsed->has_userinfo() ||
      parsed->host_type() != urls::host_type::name || parsed->encoded_host().find('%') != std::string_view::npos ||
      !is_default_port(*parsed)) {
    return error(errc::invalid_youtube_url);
  }
  auto encoded_host = parsed->encoded_host();
  auto host = ascii_lower(std::string_view(encoded_host.data(), encoded_host.size()));
  if (std::find(kYoutubeHosts.begin(), kYoutubeHosts.end(), host) == kYoutubeHosts.end()) {
    return error(errc::invalid_youtube_url);
  }
  return {};
}

// Matching the raw bytes finds what matching their decoding would: the patterns are
// well-formed UTF-8, and no lead byte of theirs can be swallowed by an ill-formed sequence.
std::string classify_ytdlp_error(std::string_view error_output, std::string_view fallback) {
  auto text = ascii_lower(error_output);
  if (contains_any(text, kUnavailablePatterns)) return std::string(errc::youtube_media_unavailable);
  if (contains_any(text, kAuthenticationPatterns)) return std::string(errc::youtube_authentication_required);
  if (contains_any(text, kFfmpegPatterns)) return std::string(errc::ffmpeg_unavailable);
  return std::string(fallback);
}

std::string ytdlp_failure_line(std::string_view what, const std::string& status, std::string_view code) {
  return "yt-dlp " + std::string(what) + " failed with status " + status + " (" + std::string(code) + ")\n";
}

asio::awaitable<Result<YoutubeMetadata>> analyze_youtube_url(const YoutubeContext& context, std::string url,
                                                             std::optional<std::string> analysis_id) {
  using namespace asio::experimental::awaitable_operators;
  NUBREL_CO_TRY_STATUS(validate_youtube_url(url));
  NUBREL_CO_TRY(fs::path program, co_await ensure_yt_dlp(context));
  platform::process::Command listing_run{program,
                                         {"--ignore-config", "--flat-playlist", "--dump-json", "--skip-download",
                                          "--no-warnings", "--", url},
                                         Stream::pipe,
                                         Stream::pipe};
  listing_run.own_process_group = true;
  auto started = Child::start(listing_run);
  if (!started.ok()) co_return error(errc::yt_dlp_unavailable);
  Child child = std::move(*started);
  auto output_pipe = child.take_output();
  auto error_pipe = child.take_error();
  if (!output_pipe || !error_pipe) co_return error(errc::youtube_metadata_failed);
  auto executor = co_await asio::this_coro::executor;
  PipeReader output(executor, std::move(output_pipe));
  PipeReader errors(executor, std::move(error_pipe));

  YoutubeListing listing;
  const auto deadline = std::chrono::steady_clock::now() + context.analysis_limit;
  auto read = co_await with_deadline(
      deadline, read_listing(output, child, listing, *context.events, analysis_id) && read_capped(errors, kMaxErrorOutput));
  if (!read) co_return error(errc::youtube_metadata_failed);
  auto& [listed, error_output] = *read;
  NUBREL_CO_TRY_STATUS(listed);
  // yt-dlp may close its output and live on; past the deadline it is killed on return.
  auto exited = co_await with_deadline(deadline, child.async_wait());
  if (!exited || !exited->ok()) co_return error(errc::youtube_metadata_failed);
  const auto& status = **exited;
  if (!status.success()) {
    auto code = classify_ytdlp_error(error_output, errc::youtube_metadata_failed);
    std::fputs(ytdlp_failure_line("metadata", status.text(), code).c_str(), stderr);
    co_return error(code);
  }
  if (listing.empty()) co_return error(errc::youtube_metadata_failed);
  co_return std::move(listing).metadata();
}

}  // namespace nubrel::radio::media
