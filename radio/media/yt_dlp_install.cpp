#include "radio/media/yt_dlp_install.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "base/error_codes.h"
#include "base/json.h"
#include "base/page_names.h"
#include "base/runtime.h"
#include "base/timeout.h"
#include "platform/files/atomic_file.h"
#include "radio/media/yt_dlp_pins.h"
#include "radio/media_files.h"
#include "radio/tools.h"

namespace nubrel::radio::media {

namespace {

namespace fs = std::filesystem;
namespace urls = boost::urls;
using platform::http::HttpClient;
using platform::http::HttpRequest;

struct PinnedAsset {
  std::string digest;
  std::string version;
};

Result<std::string> text_at(const Json& object, std::string_view key) {
  if (!object.is_object()) return error(errc::yt_dlp_unavailable);
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return error(errc::yt_dlp_unavailable);
  return found->get<std::string>();
}

Result<std::string> expected_digest(const Json& manifest, const std::string& asset) {
  if (!manifest.is_object() || !manifest.contains("assets")) return error(errc::yt_dlp_unavailable);
  return text_at(manifest["assets"], asset);
}

// Only https, and never with credentials in the address, on every hop.
bool is_release_address(std::string_view address) {
  auto parsed = urls::parse_uri(address);
  return parsed && parsed->scheme_id() == urls::scheme::https && !parsed->has_userinfo();
}

std::optional<std::string> redirect_target(const std::string& from, const std::string& location) {
  auto base = urls::parse_uri(from);
  auto reference = urls::parse_uri_reference(location);
  if (!base || !reference) return std::nullopt;
  urls::url target;
  if (!urls::resolve(*base, *reference, target)) return std::nullopt;
  target.remove_fragment();
  return std::string(target.buffer());
}

// "yt-dlp-progress" at each whole percent of the announced length (each MiB when none is
// announced), and once when the download is over.
class DownloadProgress {
 public:
  explicit DownloadProgress(EventSink& events) : events_(events) {}

  void arrived(std::uint64_t bytes, std::optional<std::uint64_t> total) {
    const std::uint64_t step = total && *total > 0 ? bytes * 100 / *total : bytes / kUnannouncedStep;
    const bool news = !reported_ || step != last_step_ || total != total_;
    bytes_ = bytes;
    total_ = total;
    if (!news) return;
    reported_ = true;
    last_step_ = step;
    emit(false);
  }

  void over() { emit(true); }

 private:
  static constexpr std::uint64_t kUnannouncedStep = 1 << 20;

  void emit(bool done) {
    events_.emit(page_event::yt_dlp_progress,
                 Json{{"bytes", bytes_}, {"total", total_ ? Json(*total_) : Json(nullptr)}, {"done", done}}.dump());
  }

  EventSink& events_;
  bool reported_ = false;
  std::uint64_t last_step_ = 0;
  std::uint64_t bytes_ = 0;
  std::optional<std::uint64_t> total_;
};

// Redirects are followed here rather than by the client, so each hop's address is checked.
boost::asio::awaitable<Result<std::string>> fetch_release(const YoutubeContext& context, std::string address,
                                                          DownloadProgress& progress) {
  for (int hop = 0; hop <= kMaxReleaseRedirects; ++hop) {
    if (!is_release_address(address)) co_return error(errc::yt_dlp_unavailable);
    HttpRequest request;
    request.method = "GET";
    request.url = address;
    request.body_limit = kMaxYtDlpSize;
    request.pace = HttpRequest::Pace{context.tool_stall_limit, context.tool_download_limit};
    request.on_body_progress = [&progress](std::uint64_t bytes, std::optional<std::uint64_t> total) {
      progress.arrived(bytes, total);
    };
    auto answer = co_await context.http->send(request, [](unsigned status) { return status / 100 == 2; });
    if (!answer.ok()) {
      co_return error(answer.error() == errc::timeout ? errc::yt_dlp_download_stalled : errc::yt_dlp_unavailable);
    }
    if (answer->status / 100 == 2) {
      if (!answer->body) co_return error(errc::yt_dlp_unavailable);
      co_return std::move(*answer->body);
    }
    if (answer->status / 100 != 3 || !answer->location) co_return error(errc::yt_dlp_unavailable);
    auto next = redirect_target(address, *answer->location);
    if (!next) co_return error(errc::yt_dlp_unavailable);
    address = std::move(*next);
  }
  co_return error(errc::yt_dlp_unavailable);
}

bool has_digest(const fs::path& program, const std::string& digest) {
  std::error_code failed;
  auto size = fs::file_size(program, failed);
  if (failed || size > kMaxYtDlpSize) return false;
  auto found = file_sha256_hex(program);
  return found.ok() && found->sha256 == digest;
}

// The program changes only by the final rename, so a running yt-dlp or a concurrent reader
// never sees a half-written file.
bool install_program(const fs::path& installed, const std::string& bytes) {
  using platform::files::FileAccess;
  return platform::files::write_file_atomically(installed, bytes, FileAccess::owner_runs).ok();
}

fs::path absolute_path(const fs::path& path) {
  std::error_code failed;
  auto absolute = fs::absolute(path, failed);
  return failed ? path : absolute;
}

}  // namespace

YtDlpRelease pinned_yt_dlp_release() {
  Json manifest = {
      {"version", kYtDlpVersion},
      {"repository", kYtDlpRepository},
      {"assets",
       {{"yt-dlp.exe", kYtDlpWindowsSha256},
        {"yt-dlp_linux", kYtDlpLinuxSha256},
        {"yt-dlp_linux_aarch64", kYtDlpLinuxAarch64Sha256}}},
  };
#if defined(_WIN32)
  const char* asset = "yt-dlp.exe";
#elif defined(__aarch64__)
  const char* asset = "yt-dlp_linux_aarch64";
#else
  const char* asset = "yt-dlp_linux";
#endif
  return {manifest.dump(), kYtDlpRepository, asset};
}

boost::asio::awaitable<Result<fs::path>> ensure_yt_dlp(const YoutubeContext& context) {
  auto held = co_await context.install_lock->lock();
  auto manifest = parse_json_text(context.release.manifest);
  if (!manifest) co_return error(errc::yt_dlp_unavailable);
  NUBREL_CO_TRY(std::string digest, expected_digest(*manifest, context.release.asset));

  auto found = absolute_path(resolve_tool_path(context.app, kYtDlpTool));
  auto check = [found, digest] { return has_digest(found, digest); };
  if (co_await run_blocking(context.blocking, std::move(check))) co_return found;

  NUBREL_CO_TRY(std::string version, text_at(*manifest, "version"));
  auto address = context.release.repository + "/releases/download/" + version + "/" + context.release.asset;
  DownloadProgress progress(*context.events);
  progress.arrived(0, std::nullopt);
  // One bound for every hop; each request also stalls on its own.
  auto fetched = co_await with_timeout(context.tool_download_limit, fetch_release(context, address, progress));
  progress.over();
  if (!fetched) co_return error(errc::yt_dlp_unavailable);
  if (!fetched->ok()) co_return fetched->error();
  std::string bytes = std::move(**fetched);
  if (bytes.size() < kMinYtDlpDownload || bytes_sha256_hex(bytes) != digest) {
    co_return error(errc::yt_dlp_integrity_failed);
  }

  NUBREL_CO_TRY(fs::path installed, managed_tool_path(context.app, kYtDlpTool));
  installed = absolute_path(installed);
  auto install = [installed, bytes = std::move(bytes)] { return install_program(installed, bytes); };
  if (!co_await run_blocking(context.blocking, std::move(install))) co_return error(errc::yt_dlp_unavailable);
  co_return installed;
}

}  // namespace nubrel::radio::media
