#include "radio/media/youtube_download.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/error_codes.h"
#include "base/runtime.h"
#include "base/timeout.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "platform/process/child_process.h"
#include "platform/process/pipe_reader.h"
#include "radio/library_store.h"
#include "radio/media/youtube_analysis.h"
#include "radio/media/yt_dlp_install.h"
#include "radio/media_files.h"
#include "radio/media_import.h"
#include "radio/tools.h"

namespace nubrel::radio::media {

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using platform::process::Child;
using platform::process::Stream;
using platform::process::PipeReader;
using platform::process::read_capped;

constexpr char kReportSeparator[] = "|||";

// While armed, going out of scope kills yt-dlp with everything it started and removes every
// file of this call, which all start with the call's id.
class Leftovers {
 public:
  Leftovers(Child& child, fs::path downloads, std::string prefix)
      : child_(child), downloads_(std::move(downloads)), prefix_(std::move(prefix)) {}
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;
  ~Leftovers() {
    if (!armed_) return;
    child_.kill();
    static_cast<void>(child_.wait());
    std::error_code failed;
    for (fs::directory_iterator entry(downloads_, failed), end; !failed && entry != end; entry.increment(failed)) {
      if (path_text(entry->path().filename()).value_or("").starts_with(prefix_)) {
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
      }
    }
  }
  void disarm() { armed_ = false; }

 private:
  Child& child_;
  fs::path downloads_;
  std::string prefix_;
  bool armed_ = true;
};

std::string trimmed(std::string_view text) {
  auto scalars = decode_utf8(text);
  return scalars ? encode_utf8(trim_unicode_white_space(*scalars)) : std::string(text);
}

struct ReportLine {
  std::optional<std::string> title;
  std::string path;
};

// The title may hold "|||" itself, so the separator that counts is the one before this call's
// file path; without it, the first one.
ReportLine split_report_line(const std::string& line, const std::string& file_prefix) {
  auto separator = line.find(kReportSeparator + file_prefix);
  if (separator == std::string::npos) separator = line.find(kReportSeparator);
  if (separator == std::string::npos) return {std::nullopt, line};
  ReportLine report{trimmed(std::string_view(line).substr(0, separator)),
                    trimmed(std::string_view(line).substr(separator + sizeof kReportSeparator - 1))};
  if (report.title->empty()) report.title.reset();
  return report;
}

bool lies_inside(const fs::path& path, const fs::path& folder) {
  auto [folder_end, path_end] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_end != path.end();
}

std::vector<std::string> report_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::string text = replace_invalid_utf8(output);
  for (std::size_t begin = 0; begin < text.size();) {
    auto end = std::min(text.find('\n', begin), text.size());
    auto line = trimmed(std::string_view(text).substr(begin, end - begin));
    if (!line.empty()) lines.push_back(std::move(line));
    begin = end + 1;
  }
  return lines;
}

asio::awaitable<Result<std::vector<RadioMedia>>> import_reported(const YoutubeContext& context,
                                                                 const YoutubeMetadata& analysis,
                                                                 const std::string& url, const std::string& output,
                                                                 const fs::path& downloads, const std::string& file_prefix) {
  std::vector<RadioMedia> imported;
  for (const auto& line : report_lines(output)) {
    auto report = split_report_line(line, file_prefix);
    std::error_code failed;
    auto path = fs::canonical(report.path, failed);
    if (failed || !fs::is_regular_file(path, failed) || !lies_inside(path, downloads)) {
      co_return error(errc::youtube_download_failed);
    }
    RadioImportDetails details;
    details.source_url = url;
    details.title = report.title;
    if (!details.title) {
      if (!analysis.is_playlist) {
        details.title = analysis.title;
      } else if (auto name = path_text(path.filename())) {
        details.title = std::move(*name);
      }
    }
    if (details.title) details.original_filename = compose_media_filename(*details.title, media_file_extension(path));
    if (!analysis.is_playlist) {
      details.duration_ms = analysis.duration_ms;
      details.thumbnail_url = analysis.thumbnail_url;
    }
    auto import = [app = context.app, path, details] { return import_radio_file(app, path, "YOUTUBE", details); };
    auto media = co_await run_blocking(context.blocking, std::move(import));
    if (!media.ok()) co_return media.error();
    fs::remove(path, failed);
    imported.push_back(std::move(*media));
  }
  if (imported.empty()) co_return error(errc::youtube_download_failed);
  co_return imported;
}

}  // namespace

std::vector<std::string> ytdlp_download_arguments(const std::string& ffmpeg, const std::string& downloads,
                                                  const std::string& call_id, const std::string& url) {
  std::string folder;
  for (char c : downloads) {
    folder += c;
    if (c == '%') folder += '%';
  }
  return {"--ignore-config", "--no-warnings", "-f", "bestaudio/best", "--extract-audio", "--audio-format", "mp3",
          "--audio-quality", "0", "--ffmpeg-location", ffmpeg, "--print", "after_move:%(title)s|||%(filepath)s",
          "-o", folder + "/" + call_id + "-%(id)s.%(ext)s", "--", url};
}

asio::awaitable<Result<std::vector<RadioMedia>>> radio_youtube_download(const YoutubeContext& context,
                                                                        std::string url) {
  using namespace asio::experimental::awaitable_operators;
  NUBREL_CO_TRY_STATUS(validate_youtube_url(url));
  NUBREL_CO_TRY(YoutubeMetadata analysis, co_await analyze_youtube_url(context, url, std::nullopt));
  if (analysis.entry_count > kMaxDownloadEntries) co_return error(errc::youtube_playlist_too_large);
  NUBREL_CO_TRY(fs::path program, co_await ensure_yt_dlp(context));

  // An absolute path, so yt-dlp runs the very FFmpeg that passed the check.
  auto ffmpeg = resolve_tool_path(context.app, "ffmpeg");
  if (!ffmpeg.is_absolute() || !co_await ffmpeg_runs(ffmpeg, kFfmpegCheckLimit)) {
    co_return error(errc::ffmpeg_unavailable);
  }
  NUBREL_CO_TRY(fs::path radio_folder, radio_storage_dir(context.app));
  std::error_code failed;
  auto downloads = fs::canonical(radio_folder / kDownloadsFolder, failed);
  if (failed) co_return error(errc::radio_storage_unavailable);

  auto call_id = uuid_text(random_uuid());
  // The downloads folder as working folder, so no configuration file there is read either; a
  // group of its own, so the FFmpeg it starts is killed with it.
  platform::process::Command download_run{
      program, ytdlp_download_arguments(ffmpeg.string(), downloads.string(), call_id, url), Stream::pipe, Stream::pipe,
      downloads};
  download_run.own_process_group = true;
  auto started = Child::start(download_run);
  if (!started.ok()) co_return error(errc::yt_dlp_unavailable);
  Child child = std::move(*started);
  Leftovers leftovers(child, downloads, call_id + "-");
  auto output_pipe = child.take_output();
  auto error_pipe = child.take_error();
  if (!output_pipe || !error_pipe) co_return error(errc::yt_dlp_unavailable);
  auto executor = co_await asio::this_coro::executor;
  PipeReader output(executor, std::move(output_pipe));
  PipeReader errors(executor, std::move(error_pipe));

  const auto deadline = std::chrono::steady_clock::now() + context.download_limit;
  auto read = co_await with_deadline(deadline,
                                     read_capped(output, kMaxDownloadReport) && read_capped(errors, kMaxErrorOutput));
  if (!read) co_return error(errc::youtube_download_failed);
  auto exited = co_await with_deadline(deadline, child.async_wait());
  if (!exited) co_return error(errc::youtube_download_failed);
  if (!exited->ok()) co_return error(errc::yt_dlp_unavailable);
  leftovers.disarm();
  const auto& status = **exited;
  auto& [report, error_output] = *read;
  if (!status.success()) {
    auto code = classify_ytdlp_error(error_output, errc::youtube_download_failed);
    std::fputs(ytdlp_failure_line("download", status.text(), code).c_str(), stderr);
    co_return error(code);
  }
  co_return co_await import_reported(context, analysis, url, report, downloads, (downloads / call_id).string() + "-");
}

}  // namespace nubrel::radio::media
